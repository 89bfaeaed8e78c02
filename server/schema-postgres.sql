-- KAZ reference server on PostgreSQL: the same tables, indexes, view and rules as schema.sql
-- (the SQLite schema), in PostgreSQL's words: BIGINT for SQLite's 64-bit INTEGER, identity
-- columns for its row ids, "user" quoted, the audit rows kept by a trigger function.
-- Keep the two in step; the database must be SQL_ASCII with collation C (see README).
--
-- Conventions
--   Money columns are BIGINT counts of ten-thousandths (the core's Money ticks), never REAL.
--   Dates are TEXT 'yyyymmdd', times of day 'hhnnss', time stamps 'yyyymmddhhnnss' (server local
--   time). Codes are stored trimmed and unpadded; replies pad them to their widths.
--   Secrets (user, writer and account passwords, card PINs) are libsodium crypto_pwhash_str
--   strings. The clear text is never stored.
--   Flags are BIGINT 0/1.

CREATE TABLE IF NOT EXISTS schema_version (
    version BIGINT NOT NULL
);

-- The one operation-wide record: receipt texts, second chance and cash-back rules.
CREATE TABLE IF NOT EXISTS system_settings (
    id BIGINT PRIMARY KEY CHECK (id = 1),
    name TEXT NOT NULL DEFAULT '',
    header1 TEXT NOT NULL DEFAULT '',
    header2 TEXT NOT NULL DEFAULT '',
    header3 TEXT NOT NULL DEFAULT '',
    header4 TEXT NOT NULL DEFAULT '',
    header5 TEXT NOT NULL DEFAULT '',
    footer1 TEXT NOT NULL DEFAULT '',
    footer2 TEXT NOT NULL DEFAULT '',
    footer3 TEXT NOT NULL DEFAULT '',
    footer4 TEXT NOT NULL DEFAULT '',
    footer5 TEXT NOT NULL DEFAULT '',
    second_chance_rate BIGINT NOT NULL DEFAULT 0,
    cashback_writer_minimum BIGINT NOT NULL DEFAULT 0,
    cashback_writer_rate BIGINT NOT NULL DEFAULT 0,   -- percent of the ticket amount
    cashback_web_minimum BIGINT NOT NULL DEFAULT 0,
    cashback_web_rate BIGINT NOT NULL DEFAULT 0
);

-- Terminals: the back-office program's own device code and the writers' sales devices.
CREATE TABLE IF NOT EXISTS devices (
    code TEXT PRIMARY KEY,
    name TEXT NOT NULL DEFAULT '',
    imei TEXT NOT NULL DEFAULT '',
    sim TEXT NOT NULL DEFAULT '',
    mac TEXT NOT NULL DEFAULT '',
    disabled BIGINT NOT NULL DEFAULT 0 CHECK (disabled IN (0, 1))
);

-- Staff who log in to the administration program.
CREATE TABLE IF NOT EXISTS users (
    code TEXT PRIMARY KEY,
    name TEXT NOT NULL DEFAULT '',
    password_hash TEXT NOT NULL,
    level TEXT NOT NULL,                               -- 'S', 'M', 'A' (another letter opens nothing)
    disabled BIGINT NOT NULL DEFAULT 0 CHECK (disabled IN (0, 1)),
    addon_limit BIGINT NOT NULL DEFAULT 0,
    withdraw_limit BIGINT NOT NULL DEFAULT 0
);

-- Draws with their pay rates (whole-unit multipliers of the stake) and play days.
CREATE TABLE IF NOT EXISTS houses (
    code TEXT PRIMARY KEY,
    name TEXT NOT NULL DEFAULT '',
    cutoff TEXT NOT NULL DEFAULT '1200',               -- 'hhnn'
    pay2 BIGINT NOT NULL DEFAULT 0,
    pay3 BIGINT NOT NULL DEFAULT 0,
    pay4 BIGINT NOT NULL DEFAULT 0,
    bor1 BIGINT NOT NULL DEFAULT 0,
    bor2 BIGINT NOT NULL DEFAULT 0,
    bor3 BIGINT NOT NULL DEFAULT 0,
    mar1 BIGINT NOT NULL DEFAULT 0,
    web2 BIGINT NOT NULL DEFAULT 0,
    web3 BIGINT NOT NULL DEFAULT 0,
    web4 BIGINT NOT NULL DEFAULT 0,
    play2 TEXT NOT NULL DEFAULT 'YYYYYYY',             -- Sunday first, 'Y' = played
    play3 TEXT NOT NULL DEFAULT 'YYYYYYY',
    play4 TEXT NOT NULL DEFAULT 'YYYYYYY',
    playb TEXT NOT NULL DEFAULT 'YYYYYYY',
    playm TEXT NOT NULL DEFAULT 'YYYYYYY',
    disabled BIGINT NOT NULL DEFAULT 0 CHECK (disabled IN (0, 1))
);

-- Betting limits. writer is '*SYSTEM*', '*WRITER*', '*OFFLINE' or a writer code; house and
-- number are '*ALL' or a code/number, so none of them can be a foreign key.
CREATE TABLE IF NOT EXISTS limits (
    game_type TEXT NOT NULL,
    writer TEXT NOT NULL,
    house TEXT NOT NULL,
    number TEXT NOT NULL,
    amount BIGINT NOT NULL DEFAULT 0,
    PRIMARY KEY (game_type, writer, house, number)
);

-- Results of one draw; the 2 ball number is the last two digits of ball3.
CREATE TABLE IF NOT EXISTS winning_numbers (
    house TEXT NOT NULL REFERENCES houses (code),
    draw_date TEXT NOT NULL,
    ball3 TEXT NOT NULL DEFAULT '',
    ball4 TEXT NOT NULL DEFAULT '',
    entered_by TEXT NOT NULL DEFAULT '',
    entered_at TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (house, draw_date)
);

-- Sales agents. 'ZNET' is the online channel, a writer so that every ticket has one.
CREATE TABLE IF NOT EXISTS writers (
    code TEXT PRIMARY KEY,
    name TEXT NOT NULL DEFAULT '',
    password_hash TEXT NOT NULL,
    disabled BIGINT NOT NULL DEFAULT 0 CHECK (disabled IN (0, 1)),
    commission_rate BIGINT NOT NULL DEFAULT 0,        -- percent
    commission_type TEXT NOT NULL DEFAULT '0',         -- '0' on gross sales, '1' on net
    balance BIGINT NOT NULL DEFAULT 0,
    spin_percent BIGINT NOT NULL DEFAULT 0,
    reserved BIGINT NOT NULL DEFAULT 0,
    topup_allowed BIGINT NOT NULL DEFAULT 0 CHECK (topup_allowed IN (0, 1)),
    cellular TEXT NOT NULL DEFAULT '',
    device TEXT REFERENCES devices (code)
);

-- Player accounts (online play, add-ons and withdrawals at writers).
CREATE TABLE IF NOT EXISTS accounts (
    code TEXT PRIMARY KEY,
    name TEXT NOT NULL DEFAULT '',
    password_hash TEXT NOT NULL,
    disabled BIGINT NOT NULL DEFAULT 0 CHECK (disabled IN (0, 1)),
    balance BIGINT NOT NULL DEFAULT 0,
    card_no TEXT NOT NULL DEFAULT '',
    pin_hash TEXT NOT NULL,
    addon_limit BIGINT NOT NULL DEFAULT 0,
    withdraw_limit BIGINT NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL DEFAULT ''
);

-- One sale (a receipt). trans_no is unique across writers; requests name both.
CREATE TABLE IF NOT EXISTS tickets (
    trans_no TEXT PRIMARY KEY,                         -- 8 digits
    writer TEXT NOT NULL REFERENCES writers (code),
    account TEXT REFERENCES accounts (code),           -- online sales only
    device TEXT NOT NULL DEFAULT '',
    sale_date TEXT NOT NULL,
    sale_time TEXT NOT NULL,
    total BIGINT NOT NULL DEFAULT 0,                  -- sum of the bets
    cash_back BIGINT NOT NULL DEFAULT 0,
    voided BIGINT NOT NULL DEFAULT 0 CHECK (voided IN (0, 1)),
    voided_at TEXT NOT NULL DEFAULT '',
    voided_by TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS tickets_by_date ON tickets (sale_date, writer);
CREATE INDEX IF NOT EXISTS tickets_by_writer ON tickets (writer, sale_date);
-- The transaction review and the winnings reports read a range of days in sale order straight
-- from this index, without a sort (their first rows go out at once) and without the table.
CREATE INDEX IF NOT EXISTS tickets_in_sale_order
    ON tickets (sale_date, sale_time, trans_no, writer, total, voided);

-- Bets of a ticket. won is the prize (zero until the draw is in); second_chance_won likewise.
CREATE TABLE IF NOT EXISTS bets (
    id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    trans_no TEXT NOT NULL REFERENCES tickets (trans_no) ON DELETE CASCADE,
    line_no BIGINT NOT NULL,
    house TEXT NOT NULL REFERENCES houses (code),
    draw_date TEXT NOT NULL,
    game_type TEXT NOT NULL CHECK (game_type IN ('2', '3', '4', 'B', 'M', 'P', 'C', 'S', 'F', 'R')),
    number TEXT NOT NULL,
    amount BIGINT NOT NULL,
    won BIGINT NOT NULL DEFAULT 0,
    second_chance_won BIGINT NOT NULL DEFAULT 0,
    UNIQUE (trans_no, line_no)
);
CREATE INDEX IF NOT EXISTS bets_by_draw ON bets (house, draw_date, game_type, number);
-- The bets of a ticket with what the game summary and the second-chance report read of them,
-- without a visit to the table.
CREATE INDEX IF NOT EXISTS bets_sold_by_ticket
    ON bets (trans_no, line_no, house, draw_date, game_type, number, amount, won);
-- The winning bets alone, with what the winnings report shows of them.
CREATE INDEX IF NOT EXISTS bets_won_by_ticket
    ON bets (trans_no, line_no, house, game_type, number, won) WHERE won > 0;

-- Payouts of winning tickets; partial payments are separate rows.
CREATE TABLE IF NOT EXISTS ticket_payments (
    id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    trans_no TEXT NOT NULL REFERENCES tickets (trans_no),
    amount BIGINT NOT NULL,
    paid_at TEXT NOT NULL,
    paid_by TEXT NOT NULL DEFAULT '',                  -- writer code or user ID that paid
    device TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS ticket_payments_by_ticket ON ticket_payments (trans_no);

-- Add-on ('P') and withdrawal ('W') authorizations: '0' open, '1' processed, '9' cancelled.
CREATE TABLE IF NOT EXISTS authorizations (
    id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    created_by TEXT NOT NULL,
    writer TEXT NOT NULL REFERENCES writers (code),
    account TEXT NOT NULL REFERENCES accounts (code),
    auth_date TEXT NOT NULL,
    amount BIGINT NOT NULL,
    type TEXT NOT NULL CHECK (type IN ('P', 'W')),
    approval_code TEXT NOT NULL,
    status TEXT NOT NULL DEFAULT '0' CHECK (status IN ('0', '1', '9')),
    created_at TEXT NOT NULL DEFAULT '',
    closed_at TEXT NOT NULL DEFAULT '',
    closed_by TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS authorizations_by_date ON authorizations (auth_date);

-- Money a writer hands in ('D' deposit) or a booked correction ('A' adjustment), and its
-- reconciliation against the bank.
CREATE TABLE IF NOT EXISTS writer_deposits (
    id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    writer TEXT NOT NULL REFERENCES writers (code),
    kind TEXT NOT NULL DEFAULT 'D' CHECK (kind IN ('D', 'A')),
    amount BIGINT NOT NULL,
    description TEXT NOT NULL DEFAULT '',
    deposited_at TEXT NOT NULL,
    deposited_by TEXT NOT NULL DEFAULT '',
    reconciled_at TEXT NOT NULL DEFAULT '',            -- '' while not reconciled
    reconciled_by TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS writer_deposits_by_time ON writer_deposits (deposited_at);
CREATE INDEX IF NOT EXISTS writer_deposits_by_writer ON writer_deposits (writer, deposited_at);

-- Every money movement booked for accounts and writers.
-- C cash drop off, D writer deposit, P add on, S sale, T ticket payout, W withdrawal.
CREATE TABLE IF NOT EXISTS account_transactions (
    id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    trans_date TEXT NOT NULL,
    trans_time TEXT NOT NULL,
    type TEXT NOT NULL CHECK (type IN ('C', 'D', 'P', 'S', 'T', 'W')),
    account TEXT REFERENCES accounts (code),
    writer TEXT REFERENCES writers (code),
    amount BIGINT NOT NULL,                           -- exact; the type gives the direction (an adjustment may be negative)
    "user" TEXT NOT NULL DEFAULT '',
    description TEXT NOT NULL DEFAULT '',
    reference TEXT NOT NULL DEFAULT ''                 -- ticket, authorization or deposit it books
);
CREATE INDEX IF NOT EXISTS account_transactions_by_date ON account_transactions (trans_date);
CREATE INDEX IF NOT EXISTS account_transactions_by_account ON account_transactions (account);

-- A writer's settled day: the summary lines as processed and the balance carried forward.
CREATE TABLE IF NOT EXISTS commissions (
    id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    writer TEXT NOT NULL REFERENCES writers (code),
    settle_date TEXT NOT NULL,
    summary TEXT NOT NULL DEFAULT '',
    new_balance BIGINT NOT NULL,
    cellular TEXT NOT NULL DEFAULT '',
    processed_by TEXT NOT NULL DEFAULT '',
    processed_at TEXT NOT NULL DEFAULT '',
    UNIQUE (writer, settle_date)
);

-- Casino rounds played at writers: outcome W win, L loss, P push; amount is the value.
CREATE TABLE IF NOT EXISTS casino_results (
    id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    game TEXT NOT NULL,
    play_date TEXT NOT NULL,
    writer TEXT REFERENCES writers (code),
    account TEXT REFERENCES accounts (code),
    outcome TEXT NOT NULL CHECK (outcome IN ('W', 'L', 'P')),
    amount BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS casino_results_by_date ON casino_results (play_date, game);

-- Casino money at writers: 'P' payments taken in, 'C' cash-outs paid.
CREATE TABLE IF NOT EXISTS casino_cash (
    id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    writer TEXT NOT NULL REFERENCES writers (code),
    cash_date TEXT NOT NULL,
    kind TEXT NOT NULL CHECK (kind IN ('P', 'C')),
    amount BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS casino_cash_by_date ON casino_cash (cash_date, writer);

-- Mobile top-ups sold by writers.
CREATE TABLE IF NOT EXISTS topups (
    id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    trans_no TEXT NOT NULL,
    writer TEXT NOT NULL REFERENCES writers (code),
    phone TEXT NOT NULL DEFAULT '',
    topup_at TEXT NOT NULL,
    amount BIGINT NOT NULL,
    provider_ref TEXT NOT NULL DEFAULT '',
    status TEXT NOT NULL DEFAULT 'ok'
);
CREATE INDEX IF NOT EXISTS topups_by_time ON topups (topup_at, writer);
CREATE INDEX IF NOT EXISTS topups_by_writer ON topups (writer, topup_at);

-- Cashier clock-in ('I') and clock-out ('O') times.
CREATE TABLE IF NOT EXISTS cashier_times (
    id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    writer TEXT NOT NULL REFERENCES writers (code),
    work_date TEXT NOT NULL,
    work_time TEXT NOT NULL,
    kind TEXT NOT NULL CHECK (kind IN ('I', 'O'))
);
CREATE INDEX IF NOT EXISTS cashier_times_by_date ON cashier_times (work_date, writer);

-- One row per change made through an action, written in the change's own transaction: when,
-- who (user, device, client address), which action, the record's key and the fields that
-- changed ("name=old>new; ...", "name=new" for a new record). Secrets never appear: a changed
-- hash is noted as "name changed". Rows are only ever added.
CREATE TABLE IF NOT EXISTS audit_log (
    id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    at TEXT NOT NULL,                                  -- 'yyyymmddhhnnss'
    "user" TEXT NOT NULL DEFAULT '',
    device TEXT NOT NULL DEFAULT '',
    address TEXT NOT NULL DEFAULT '',
    action TEXT NOT NULL,
    record_key TEXT NOT NULL DEFAULT '',
    changes TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS audit_log_by_time ON audit_log (at);
CREATE OR REPLACE FUNCTION audit_log_kept() RETURNS trigger LANGUAGE plpgsql AS $kept$
BEGIN
    IF TG_OP = 'DELETE' THEN
        RAISE EXCEPTION 'audit rows cannot be removed';
    END IF;
    RAISE EXCEPTION 'audit rows cannot be changed';
END
$kept$;
-- An insert over an existing row is refused by the primary key; there is no INSERT OR REPLACE.
CREATE OR REPLACE TRIGGER audit_log_kept_on_change BEFORE UPDATE OR DELETE ON audit_log
    FOR EACH ROW EXECUTE FUNCTION audit_log_kept();
-- The ledger's effect on balances, defined once. An account's balance is what the operation owes
-- its holder: add-ons, cash drop-offs and online payouts raise it, online stakes and withdrawals
-- lower it. A writer's balance is the cash the writer holds for the operation: sales, add-ons
-- and drop-offs taken in raise it, payouts, withdrawals paid and deposits handed in lower it.
-- accounts.balance and writers.balance always equal the sums of these columns.
CREATE OR REPLACE VIEW ledger_effects AS
SELECT id, trans_date, trans_time, type, account, writer, amount,
    CASE WHEN account IS NULL THEN 0 ELSE
        CASE type WHEN 'P' THEN amount WHEN 'C' THEN amount WHEN 'T' THEN amount
                  WHEN 'S' THEN -amount WHEN 'W' THEN -amount ELSE 0 END END AS account_change,
    CASE WHEN writer IS NULL THEN 0 ELSE
        CASE type WHEN 'S' THEN amount WHEN 'P' THEN amount WHEN 'C' THEN amount
                  WHEN 'T' THEN -amount WHEN 'W' THEN -amount WHEN 'D' THEN -amount
                  ELSE 0 END END AS writer_change
FROM account_transactions;
CREATE INDEX IF NOT EXISTS account_transactions_by_writer ON account_transactions (writer);
CREATE INDEX IF NOT EXISTS account_transactions_by_reference
    ON account_transactions (reference, type);

-- An approval number names one open authorization.
CREATE UNIQUE INDEX IF NOT EXISTS authorizations_open_code
    ON authorizations (approval_code) WHERE status = '0';

-- Failed logins, counted together by every server instance on the database (an added instance
-- gives a guesser no more tries): scope 'u' a user ID, 'a' a client address, 'p' the pair
-- ("ID\naddress"); times in milliseconds since 1970. Records are forgotten after a quiet while.
CREATE TABLE IF NOT EXISTS login_failures (
    scope TEXT NOT NULL CHECK (scope IN ('u', 'a', 'p')),
    key TEXT NOT NULL,
    failures BIGINT NOT NULL,
    last_failure BIGINT NOT NULL,
    held_until BIGINT NOT NULL DEFAULT 0,
    PRIMARY KEY (scope, key)
);

// Every action handler, by subsystem. Each group is defined in its own source file, so the
// groups can be written independently; the dispatch table (Dispatch.cpp) names them all.
// A handler returns the reply text ("ACK" + records) or throws Refusal.
#pragma once

#include <memory>
#include <string>

#include "Context.h"

namespace kazserver {

// Shell.cpp: login and the shared lookup lists.
namespace shell {
std::string LogMeIn(Context& ctx);
std::string ListHouses(Context& ctx);
std::string ListWriters(Context& ctx);
}  // namespace shell

// SetupHouses.cpp: houses and limits; SetupPeople.cpp: winning numbers, users, devices.
namespace setup {
std::string ListHouses3(Context& ctx);
std::string PutHouses3(Context& ctx);
std::string ListLimits(Context& ctx);
std::string PutLimits(Context& ctx);
std::string DeleteLimits(Context& ctx);
std::string GetWinningNumbers(Context& ctx);
std::string PutWinningNumbers2(Context& ctx);
std::string ListUsers2(Context& ctx);
std::string PutUsers(Context& ctx);
std::string ListDev(Context& ctx);
std::string PutDev(Context& ctx);
}  // namespace setup

// WritersAdmin.cpp: the writers editor and transaction review; Tickets.cpp: one ticket.
namespace writers {
std::string ListWritersV4(Context& ctx);
std::string PutWritersV2(Context& ctx);
std::string CheckTicket(Context& ctx);
std::string PayTicket(Context& ctx);
std::string Rekall(Context& ctx);
std::string TransactionVoid(Context& ctx);
std::unique_ptr<ReplyStream> TransactionReview(Context& ctx);
}  // namespace writers

// Sales.cpp: sales activity, commissions, bet listing, the system record, cash back, casino.
namespace sales {
std::string ListWritersV2(Context& ctx);
std::string SalesActivityUsers(Context& ctx);
std::string SalesActivityTotal(Context& ctx);
std::string WatchList(Context& ctx);
std::string ForwardBalances2(Context& ctx);
std::string dCommissions(Context& ctx);
std::string ListBets(Context& ctx);
std::string GetSys(Context& ctx);
std::string PutSys(Context& ctx);
std::string CashBack(Context& ctx);
std::string GameStats(Context& ctx);
}  // namespace sales

// Accounts.cpp: accounts, authorizations, payments, deposits, balances.
namespace accounts {
std::string ListAccounts3(Context& ctx);
std::string PutAccounts3(Context& ctx);
std::string AccountHistory(Context& ctx);
std::string ListWritersV3(Context& ctx);
std::string PAuth(Context& ctx);
std::string CAuth(Context& ctx);
std::string ListAuth(Context& ctx);
std::string AuthInfo(Context& ctx);
std::string KillAuth(Context& ctx);
std::string ListAccounts(Context& ctx);
std::string AccountPayment(Context& ctx);
std::string WriterDeposit(Context& ctx);
std::string ListRec(Context& ctx);
std::string RecIT(Context& ctx);
std::unique_ptr<ReplyStream> ListTrans(Context& ctx);
std::string ListAccounts2(Context& ctx);
std::string ListCredits(Context& ctx);
}  // namespace accounts

// Reports.cpp: winnings, game summary, cashier sales, top-ups, cashier times. Their replies
// can be long: each is a stream, written out over HTTP as it is read.
namespace reports {
std::unique_ptr<ReplyStream> DetailedWinnings3(Context& ctx);
std::unique_ptr<ReplyStream> SecondChance3(Context& ctx);
std::unique_ptr<ReplyStream> GameSummary(Context& ctx);
std::unique_ptr<ReplyStream> CashierSalesReport2(Context& ctx);
std::unique_ptr<ReplyStream> CashierSalesReport(Context& ctx);
std::unique_ptr<ReplyStream> TopUpReport2(Context& ctx);
std::unique_ptr<ReplyStream> ListTimes(Context& ctx);
// AuditList.cpp: the audit trail, newest first.
std::unique_ptr<ReplyStream> ListAudit(Context& ctx);
}  // namespace reports

}  // namespace kazserver

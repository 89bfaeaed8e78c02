/*
 * A PostingWindow configured for account payments.
 */
#include "fPayments.h"

fPayments::fPayments(QWidget* parent)
    : PostingWindow(accounts::posting::kAccountPayments, parent) {}

/*
 * A PostingWindow driven entirely by posting::kWriterDeposits, adding no behaviour.
 */
#include "fAdjustments.h"

fAdjustments::fAdjustments(QWidget* parent)
    : PostingWindow(accounts::posting::kWriterDeposits, parent) {}

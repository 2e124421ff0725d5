#pragma once

#include "core/U_DateTime.h"

#include <QDate>
#include <QString>

#include <optional>

// The sources the program asks for rates.
enum class TRateSource {
    CentralBank, // the central bank's daily reference rates (the rate file)
    World,       // the UN's monthly operational rates
    History,     // the central bank's history of its daily rates
};

// How one source's last check ended, in terms a user can be told.
enum class TCheckResult {
    Newer,        // a newer table came and was kept (Day: the day it is of)
    Current,      // the server had nothing newer than what is kept
    NoConnection, // no connection could be made (no network, name unknown, refused)
    TimedOut,     // connected, but the answer did not come in time
    HttpStatus,   // the server answered with an error status (Status)
    Refused,      // a body came but was not taken (Reason: why, as the log says)
    NotKept,      // the body was good but could not be written into its place
    Skipped,      // not asked: no address is set, or its place cannot be written
};

// The outcome of one source's last check: what the details window says.
struct TSourceCheck
{
    TRateSource Source = TRateSource::CentralBank;
    TInstant When{};      // when the check ended
    TCheckResult Result = TCheckResult::Skipped;
    int Status = 0;       // the HTTP status for HttpStatus
    QString Reason;       // for Refused: the check's reason, no address in it
    QDate Day;            // for Newer (and Current when known): the day the table is of
    friend bool operator==(const TSourceCheck &, const TSourceCheck &) = default;
};

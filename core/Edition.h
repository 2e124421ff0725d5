#pragma once

#include <QString>

// What a screen reader says about one control.
struct TAccessibleText
{
    QString Name;
    QString Description;
};

// The texts and rules that differ between the English and the German edition.
// The edition is chosen when the program is built (VALLUMO_EDITION_GERMAN or
// VALLUMO_EDITION_ENGLISH); nothing here reads the system's language.
struct TEditionTexts
{
    QString ApplicationTitle;  // task bar and message box captions
    QString MainCaption;       // main window caption, set at start-up
    QString NoRatesMessage;    // information box when there is no rate file
    QString UpdatePrefix;      // prefix of the update label
    QString UpdateChecking;    // its ending while newer rates may still come
    // Its ending after a check the user asked for (F5): %1 the time it
    // ended; for a failure %1 why (one of the reasons below), %2 the time.
    QString CheckNewer;
    QString CheckCurrent;
    QString CheckFailed;
    QString CheckNoConnection;
    QString CheckTimedOut;
    QString CheckHttpStatus; // %1 the status
    QString CheckRefused;
    QString CheckNotKept;
    QString CheckSkipped;
    QString EuroLine;          // the rate table's own first line
    QChar ForeignSeparator;    // decimal separator turned into...
    QChar OwnSeparator;        // ...this one when the rate file is loaded
    QString AboutText;         // the about window's note
    bool DescriptionsInGerman; // which column of the currency catalogue

    // Messages of the number conversions and the floating-point unit.
    // %1 stands for the text that could not be read.
    QString InvalidFloat;
    QString InvalidInteger;
    QString DivisionByZero;
    QString InvalidOperation;
    QString Overflow;

    // The error box's messages for a file that cannot be opened: %1 the
    // path, %2 one of the reasons below.
    QString CannotOpenFile;
    QString FileNotFound;
    QString FileIsFolder;
    QString FileAccessDenied;
    QString FileUnreadable;
    // Errors without a message of the program's own.
    QString OutOfMemory;
    QString UnknownError;
    // The banner picture reader's messages. %1 of InvalidPicture is the PNG
    // library's own detail, which is English: only an edition whose
    // PictureDetails is set shows it.
    QString InvalidPicture;
    bool PictureDetails;
    QString PictureNoMemory;
    QString PictureTooWide;       // %1 x %2 pixels, %3 the most in either direction
    QString PictureTooManyPixels; // %1 x %2 pixels, %3 the most in all
    // %L1 bytes, %L2 the most: grouped as the user's numbers are, and held
    // to their words by no-break spaces where the box wraps the line.
    QString PictureFileTooLarge;
    QString RateFileTooLarge;

    // Qt's own translation to install for standard buttons ("" for none).
    QString QtTranslation;

    // The edition's desktop entry, without ".desktop"; the two editions are
    // two programs with a menu entry each.
    QString DesktopId;
    // The per-user store's folder below the user's data folder: fixed,
    // lowercase and without spaces, so that a new title orphans no files.
    QString StoreFolder;

    // The accessible names and descriptions of the controls that carry no
    // text of their own. The link's description holds the address as %1.
    TAccessibleText FirstAmount;
    TAccessibleText SecondAmount;
    TAccessibleText FirstSteps;  // the first amount field's up/down buttons
    TAccessibleText SecondSteps; // the second amount field's up/down buttons
    TAccessibleText FirstCurrency;
    TAccessibleText SecondCurrency;
    TAccessibleText AboutButton;
    TAccessibleText Banner;
    TAccessibleText HomePageLink;
    TAccessibleText OkButton;

    // The update label's note for a chosen currency converted at a UN rate:
    // %1 the code (or codes, joined by ", "), %2 the rate's day.
    QString WorldRateOne;
    QString WorldRateMany;
    // A day as the note shows it: %1 the day, %2 the month's name, %3 the
    // year; the months' short names, blank-separated.
    QString WorldDay;
    QString WorldMonths;
    // The about window's credit of the rates' sources: %1 and %2 the links
    // to the central bank's and the UN's pages.
    QString RateSources;
    QString CentralBankName;
    QString WorldSourceName;
    TAccessibleText SourceLinks;

    // The search in a picker's open list: the line over the list (%1 the
    // search text), its answer when nothing matches, and a line for a known
    // currency that no source rates (%1 its code and name).
    QString PickerSearch;
    QString PickerNoMatch;
    QString PickerNoRate;
    // What a screen reader hears after the search line: %L1 the number.
    QString PickerOneMatch;
    QString PickerManyMatches;

    // The rates' age, when they are old (a rate file more than a week,
    // a UN rate once its month and half the next have passed): %L1 days.
    // RatesAge follows the update label's date, WorldRateAge the UN note's
    // day.
    QString RatesAge;
    QString WorldRateAge;
    // The about window's line on the rate details and the check, below the
    // sources.
    QString AboutKeys;
    // The rate details window: its caption, the pair's rate, where each
    // currency's rate comes from (%1 the code, %2 the day or the parity),
    // how each source's last check ended, and its controls.
    QString DetailsCaption;
    QString DetailsPairRate;    // %1 the first code, %2 the rate, %3 the second code
    QString DetailsCrossNote;   // shown when neither currency is the euro
    QString DetailsEuroOrigin;  // %1 the euro's code
    QString DetailsCentralBankOrigin;
    QString DetailsCentralBankUndated; // no rate file date: %1 alone
    QString DetailsWorldOrigin;
    QString DetailsWorldUndated;
    QString DetailsParityOrigin; // %2 units of %1 per euro
    // The sources, and a check's line: %1 the source, %2 what came of it.
    QString DetailsCentralBankSource;
    QString DetailsWorldSource;
    QString DetailsHistorySource;
    QString DetailsCheckLine;
    QString DetailsNotChecked;
    QString DetailsCheckedAt; // %1 the day, %2 the time, %3 the outcome
    QString DetailsNewer;     // %1 the table's day
    QString DetailsNewerUndated;
    QString DetailsCurrent;
    QString DetailsCurrentOf; // %1 the kept table's day
    QString DetailsNoConnection;
    QString DetailsTimedOut;
    QString DetailsHttpStatus; // %1 the status
    QString DetailsRefused;    // %1 the reason
    QString DetailsRefusedBare;
    QString DetailsNotKept;
    QString DetailsSkipped;
    // The window's headings and controls.
    QString DetailsPairHeading;
    QString DetailsOriginHeading;
    QString DetailsChecksHeading;
    QString DetailsChartHeading;
    QString DetailsCheckNow;
    QString DetailsChecking;
    QString DetailsRange;
    QString DetailsRangeMonth;
    QString DetailsRangeQuarter;
    QString DetailsRangeYear;
    QString DetailsRangeAll;
    QString DetailsWholeHistory;
    QString DetailsCancel;
    // What a screen reader says of them; the update label's description
    // says that it opens the window.
    TAccessibleText UpdateLabel;
    TAccessibleText DetailsCheckButton;
    TAccessibleText DetailsRangeChooser;
    TAccessibleText DetailsWholeButton;
    TAccessibleText DetailsProgress;
    TAccessibleText DetailsCancelButton;
    TAccessibleText DetailsChart;
    // The rate history chart. %1 and %2 of its name are the pair's codes
    // ("EUR/USD"). The monthly caption stands over a chart of monthly rates;
    // the fixed sentence replaces the chart of a parity (%1 and %3 the
    // codes, %2 the rate); the empty one a chart with no days.
    QString ChartName;
    QString ChartMonthly;
    QString ChartFixed;
    QString ChartEmpty;
    // What a screen reader hears of the range: %1 and %2 its first and last
    // day, %3 and %4 the lowest rate and its day, %5 and %6 the highest and
    // its day, %7 the change (ChartUp or ChartDown with %1 the per cent, or
    // ChartUnchanged). ChartMonthlySummary puts the monthly caption first
    // (%1 the summary). One day: ChartPoint.
    QString ChartSummary;
    QString ChartMonthlySummary;
    QString ChartUp;
    QString ChartDown;
    QString ChartUnchanged;
    // A day of the chart, as its cursor says it: %1 the day, %2 the rate.
    QString ChartPoint;
};

// Where the about window's credits lead.
inline constexpr const char *CentralBankPage =
    "https://www.ecb.europa.eu/stats/policy_and_exchange_rates/euro_reference_exchange_rates/";
inline constexpr const char *WorldRatesPage =
    "https://treasury.un.org/operationalrates/OperationalRates.php";

// The edition of the program being linked: defined by the one edition object
// (app/EditionChoice.cpp) that each program and test links.
const TEditionTexts &Edition();

// Both editions' tables, for tests that compare them.
const TEditionTexts &EnglishEdition();
const TEditionTexts &GermanEdition();

// The caption that the about window carries in both editions.
inline constexpr const char *AboutCaption = "Harthorne Media Freeware Collection";
// The main window's caption before start-up replaces it.
inline constexpr const char *DesignCaption = "Orvel Currency Calculator";
// The update label's caption before start-up replaces it.
inline constexpr const char *DesignUpdateCaption = "Last update: ";

#include "mail/EmailResultsWindow.h"

EmailResultsWindow::EmailResultsWindow()
    : DataWindow(QStringLiteral("EmailResults"), QStringLiteral("Email"), 700, 500, QString()),
      ReturnAddress(this, QStringLiteral("ReturnAddress"), 430, 250, 250, 22),
      IncludeTimes(this, QStringLiteral("IncludeTimes"), 20, 250, 180, 20, QStringLiteral("Include Times"), true),
      IncludeIDs(this, QStringLiteral("IncludeIDs"), 20, 275, 180, 20, QStringLiteral("Include IDs")),
      ResultsHeading(this, QStringLiteral("ResultsHeading"), 20, 600, 400, 60,
                     QStringLiteral("Please find below results for the recent audition event.\n"
                                    "Listings across are ID, Name, Score, Position.\n"
                                    "If you have questions, please contact the event chair."), true),
      RegHeading(this, QStringLiteral("RegHeading"), 20, 670, 400, 60,
                 QStringLiteral("Please find below student registration data for the upcoming audition event.\n"
                                "\n"
                                "If there are errors the registration listing, please contact the event chair."), true),
      IncludeScores(this, QStringLiteral("IncludeScores"), 220, 250, 180, 20, QStringLiteral("Include Totals"), true),
      IncludeChairs(this, QStringLiteral("IncludeChairs"), 220, 275, 180, 20, QStringLiteral("Include Chair Positions"), true)
{
    ResultsHeading.hide();
    RegHeading.hide();
}

EmailResultsWindow& EmailResults() { return windowInstance<EmailResultsWindow>(); }

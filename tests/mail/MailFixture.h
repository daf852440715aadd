#pragma once
// A started program with the lists an e-mail to schools is composed from, filled row by row,
// and the e-mail windows under the model tester.

#include "support/AppFixture.h"

#include "mail/EmailResultsWindow.h"
#include "mail/SchoolMail.h"
#include "mail/SendMailWindowClass.h"

#include <QAbstractItemModelTester>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class MailTest : public AppTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A roster row of a scheduled student (judge room 01): kind is the link kind ("Secondary"
    // marks a secondary record).
    void addStudent(const QString& id, const QString& first, const QString& last, const QString& category,
                    const QString& school, const QString& time = QString(), const QString& kind = QString());
    // A results row: seat ("003-Honor Band" or empty), the school with its grade appended as the
    // results list holds it, the score, the record kind and the score sheet. As posting does, the
    // row takes the student's category from the roster and a ranking key from it and the score,
    // so that ranking and seating place it; a student not on the roster gets neither.
    void addResult(const QString& seat, const QString& id, const QString& school, const QString& score,
                   const QString& kind = QString(), const QString& data = QString());
    // A judged card, with an adjustment when points is not empty.
    void addJudged(const QString& id, const QString& points = QString(), const QString& comment = QString());
    // The set-up the roster's categories seat by: the group "Honor Band" and the categories in
    // the rows their references number (03-Flute, 05-Horn, 07-Trumpet) with these seat counts,
    // every other category active with none.
    void makeSeatingEvent(const QString& event, int flute, int horn, int trumpet);
    void addDirector(const QString& first, const QString& last, const QString& school, const QString& email);

    // The body for the director DF DL of school with these options.
    SchoolMailBody compose(const QString& school, const SchoolMailOptions& options);
    // Joins lines with the body's CR line end (no CR after the last).
    static QString cr(const QStringList& lines);

private:
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers_;
};

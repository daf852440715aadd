#pragma once
// The arithmetic of scores, in exact hundredths ("cents"): weighted scores, the judges dropped
// by the high/low rule and the field-wise sums of ranking keys. Texts are read as the program
// reads every number (the number they begin with) and written with the program's masks.

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// Whether a raw score as the organiser types it is wholly a number: digits with at most one
// decimal point, at least one digit ("45", "12.5", "5.", ".5"), blanks around it ignored. A
// sign, an exponent or anything else before or after the digits makes it no raw score ("4a",
// "7abc", "1.2.3", "-3", "1e1", ""), although the program's reading of numbers would take the
// number such a text begins with: a typing slip must never become a score.
bool IsRawScoreText(const QString& text);
// A raw score typed by the organiser that the station takes: wholly a number whose value, its
// decimals included and read exactly, is from 1 to 50 ("50", "12.5" and "50.00" are taken;
// "50.9", "50.01" and "0.99" are not). The score grid's check and both correction dialogs ask
// this, so a score refused in one place is refused in every other.
bool IsTypedRawScoreTaken(const QString& text);

// A text's number in hundredths, digits beyond the second dropped ("12.5" -> 1250).
qint64 CentsOf(const QString& text);
// Hundredths written with a mask ("#.00", "0000.00").
QString FormatCents(qint64 cents, const QString& mask);
// A raw score weighted by its line's value: raw x value / 50, in hundredths rounded half away
// from zero (raw 33 on a line worth 15 is 990; raw "12.5" on 15 is 375).
qint64 WeightedCents(const QString& raw, int lineValue);
// The judges (1-based) dropped as lowest and highest of three or more totals: in a stable
// ascending order by total, the first and the last, so among equal totals the lowest is the
// earliest judge and the highest the latest.
std::pair<int, int> DroppedJudges(const std::vector<qint64>& totals);
// The body of a primary's combined ranking key from its secondaries' keys: field f (f >= 1,
// after the category field) is the sum of field f of every key, "0000.00" for the total and
// "000.00" for the line fields, empty when the sum is not above 0; as many fields as the key
// with the most.
QString CombinedKeyBody(const QStringList& keys);

#pragma once
// What every fuzz target shares: a failed property stops the run like a crash, so that
// libFuzzer keeps the input that broke it.

#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>

inline void check(bool ok)
{
    if (!ok) __builtin_trap();
}

// A message as the organiser sees it: every character one that can be shown plainly (no
// control or format character, no line or paragraph separator, no lone half of a pair).
inline bool shownPlainly(const QString& text)
{
    for (const char32_t c : text.toUcs4())
        if (!QChar::isPrint(c) || QChar::category(c) == QChar::Separator_Line ||
            QChar::category(c) == QChar::Separator_Paragraph)
            return false;
    return true;
}

// The fuzz input as text the way the program meets a cell: UTF-8.
inline QString utf8Text(const uint8_t* data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

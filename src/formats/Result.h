#pragma once
// What a reader or a writer of the formats library gives back: the value it produced and,
// when it failed, one sentence saying why. The window that called it decides how to tell the
// organiser; the library itself never shows anything.

#include <QString>

template <typename T>
struct Result {
    T value{};
    QString error;  // empty when the value is good

    bool ok() const { return error.isEmpty(); }

    static Result success(T v) { return Result{std::move(v), QString()}; }
    static Result failure(QString why) { return Result{T{}, std::move(why)}; }
};

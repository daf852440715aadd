#include "support/TabOrder.h"

#include "support/AppFixture.h"
#include "support/headless/EventWait.h"

#include <QApplication>
#include <QGroupBox>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

QString stopName(QWidget* w)
{
    while (w && w->objectName().isEmpty()) w = w->parentWidget();
    return w ? w->objectName() : QStringLiteral("(none)");
}

bool takesTab(const QWidget& w, const QWidget& window)
{
    return w.isVisibleTo(&window) && w.isEnabled() && !w.focusProxy() &&
           (w.focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

// Items read as rows: sorted by their tops, an item joins the row above when its top lies within
// half an item's height of that row's first top; each row from the left. Items at one place
// stand together, as one entry. Answers the rows' entries in order, each the items at that place.
template <class PlaceOf>
std::vector<std::vector<size_t>> inRows(size_t count, PlaceOf placeOf)
{
    std::vector<size_t> items(count);
    for (size_t i = 0; i < count; ++i) items[i] = i;
    std::stable_sort(items.begin(), items.end(), [&](size_t a, size_t b) {
        const QRect ra = placeOf(a), rb = placeOf(b);
        return ra.top() != rb.top() ? ra.top() < rb.top() : ra.left() < rb.left();
    });
    std::vector<std::vector<size_t>> rows;
    for (const size_t i : items) {
        if (!rows.empty()) {
            const QRect head = placeOf(rows.back().front());
            const QRect r = placeOf(i);
            if (r.top() - head.top() < std::min(head.height(), r.height()) / 2) {
                rows.back().push_back(i);
                continue;
            }
        }
        rows.push_back({i});
    }
    std::vector<std::vector<size_t>> entries;
    for (std::vector<size_t>& row : rows) {
        std::stable_sort(row.begin(), row.end(), [&](size_t a, size_t b) { return placeOf(a).left() < placeOf(b).left(); });
        for (const size_t i : row) {
            if (!entries.empty() && placeOf(entries.back().front()) == placeOf(i)) entries.back().push_back(i);
            else entries.push_back({i});
        }
    }
    return entries;
}

} // namespace

QStringList TabRound(QWidget& first, QWidget& window, int limit)
{
    first.setFocus(Qt::OtherFocusReason);
    WaitUntil([&] { return QApplication::focusWidget() == &first; }, 60000);
    QStringList round{stopName(&first)};
    for (int i = 0; i < limit; ++i) {
        QWidget* at = QApplication::focusWidget();
        if (!at) break;
        QTest::keyClick(at, Qt::Key_Tab);
        Pump();
        QWidget* now = QApplication::focusWidget();
        if (!now || now == &first || first.isAncestorOf(now)) break;
        if (!window.isAncestorOf(now)) {
            round << QStringLiteral("(left the window)");
            break;
        }
        round << stopName(now);
    }
    return round;
}

QStringList ReadingOrder(QWidget& window, const QString& from)
{
    struct Stop {
        QWidget* control;
        QRect anchor;  // the place of the control, or of the box it stands in, in the window
        QPoint own;    // its own place in the window
    };
    std::vector<Stop> stops;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!takesTab(*w, window)) continue;
        // A control of a dialog that belongs to the window is the dialog's; a part of a control
        // (a list's editor, a box's field) is the control's.
        bool inner = w->isWindow();
        for (QWidget* up = w->parentWidget(); up && up != &window; up = up->parentWidget())
            inner = inner || up->isWindow() || takesTab(*up, window);
        if (inner) continue;
        QWidget* outer = w;
        while (outer->parentWidget() && outer->parentWidget() != &window) outer = outer->parentWidget();
        QRect anchor = outer->geometry();
        // A box drawn round controls that are not its children holds them all the same.
        for (QGroupBox* box : window.findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly))
            if (box != outer && box->isVisibleTo(&window) && box->geometry().contains(anchor)) anchor = box->geometry();
        stops.push_back({w, anchor, w->mapTo(&window, QPoint())});
    }
    // The window's rows, read by the places of the controls or their boxes; inside a box, its
    // own rows, read by the controls' own places.
    std::vector<QRect> own;
    for (const Stop& st : stops) own.push_back(QRect(st.own, st.control->size()));
    QStringList order;
    for (const std::vector<size_t>& group : inRows(stops.size(), [&](size_t i) { return stops[i].anchor; })) {
        for (const std::vector<size_t>& entry : inRows(group.size(), [&](size_t i) { return own[group[i]]; }))
            for (const size_t at : entry) order << stopName(stops[group[at]].control);
    }
    const qsizetype start = order.indexOf(from);
    if (start > 0) order = order.mid(start) + order.mid(0, start);
    return order;
}

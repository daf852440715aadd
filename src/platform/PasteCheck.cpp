// The check of pasted and dropped text against an editor's key hook.

#include "platform/PasteCheck.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>

namespace {

// The Paste of an editor's own menu: named so by newer Qt, known by its caption before.
bool isPasteOfTheMenu(const QAction& action)
{
    return action.objectName() == QLatin1String("edit-paste") ||
           action.text().section(QLatin1Char('\t'), 0, 0) == QLineEdit::tr("&Paste");
}

class PasteCheck : public QObject {
public:
    PasteCheck(QLineEdit& editor, KeyHook hook) : QObject(&editor), editor_(&editor), hook_(std::move(hook))
    {
        editor.installEventFilter(this);
    }

    // Whether the hook takes every character of the text, as typed one after the other. Tabs and
    // line breaks are no typed characters (their keys move on or end the editing) and are not
    // offered.
    bool takes(const QString& text)
    {
        QPointer<PasteCheck> self(this);
        const KeyHook hook = hook_;  // the hook may close the editor, and this check with it
        for (const char32_t code : text.toUcs4()) {
            if (code < 32 || code == 127) continue;
            if (hook(int(code), QString::fromUcs4(&code, 1))) return false;
            if (!self || !editor_) return false;
        }
        return true;
    }

    void paste()
    {
        if (!editor_ || editor_->isReadOnly()) return;
        if (takes(QGuiApplication::clipboard()->text(QClipboard::Clipboard)) && editor_) editor_->paste();
    }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // The editor is this check's parent. Compared as a plain object: while the editor is
        // being destroyed it still sends events (its focus given up), and it is no longer a line
        // edit to look at through editor_.
        if (watched != parent()) return false;
        switch (e->type()) {
        case QEvent::KeyPress:
            if (!static_cast<QKeyEvent*>(e)->matches(QKeySequence::Paste)) return false;
            paste();
            return true;
        case QEvent::ContextMenu: {
            // The editor's own menu, with its Paste through the check.
            QMenu* menu = editor_->createStandardContextMenu();
            if (!menu) return false;
            for (QAction* action : menu->actions()) {
                if (!isPasteOfTheMenu(*action)) continue;
                QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
                QObject::connect(action, &QAction::triggered, this, [this] { paste(); });
            }
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(static_cast<QContextMenuEvent*>(e)->globalPos());
            return true;
        }
        case QEvent::MouseButtonRelease: {
            // The middle button pastes the desktop's selection where there is one.
            const auto* m = static_cast<QMouseEvent*>(e);
            if (m->button() != Qt::MiddleButton || editor_->isReadOnly() ||
                !QGuiApplication::clipboard()->supportsSelection())
                return false;
            return !takes(QGuiApplication::clipboard()->text(QClipboard::Selection));
        }
        case QEvent::InputMethod: {
            // A character composed by an input method (a dead key, a compose sequence) is typed
            // without a key press of its own that the hook could judge.
            const auto* composed = static_cast<QInputMethodEvent*>(e);
            if (composed->commitString().isEmpty() || takes(composed->commitString())) return false;
            // Refused: nothing of it goes in, and what was being composed is dropped with it.
            if (editor_) {
                QInputMethodEvent dropped;
                QCoreApplication::sendEvent(editor_, &dropped);
            }
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(e);
            if (!drop->mimeData() || !drop->mimeData()->hasText() || takes(drop->mimeData()->text())) return false;
            drop->ignore();
            return true;
        }
        default: return false;
        }
    }

private:
    QPointer<QLineEdit> editor_;
    KeyHook hook_;
};

PasteCheck* checkOf(QLineEdit& editor)
{
    for (QObject* child : editor.children())
        if (auto* check = dynamic_cast<PasteCheck*>(child)) return check;
    return nullptr;
}

} // namespace

void CheckPastedText(QLineEdit& editor, KeyHook hook)
{
    new PasteCheck(editor, std::move(hook));
}

void PasteChecked(QLineEdit& editor)
{
    if (PasteCheck* check = checkOf(editor)) check->paste();
    else editor.paste();
}

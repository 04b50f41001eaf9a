/*
 * Checks the whole text on every change and, when the rule refuses it, puts back the last accepted
 * text.
 */
#include "widgets/validatededit.h"

TValidatedEdit::TValidatedEdit(QWidget* parent, const char* name, Rule rule) : QLineEdit(parent), rule_(std::move(rule)) {
    setObjectName(QString::fromLatin1(name));
    connect(this, &QLineEdit::textChanged, this, [this](const QString& t) { Changed(t); });
}

void TValidatedEdit::Changed(const QString& text) {
    if (restoring_) return;
    if (text.isEmpty() || !rule_ || rule_(text)) {
        lastAccepted_ = text;
        return;
    }
    // setText emits textChanged again; the flag makes that nested Changed call return at once.
    restoring_ = true;
    setText(lastAccepted_);
    setCursorPosition(lastAccepted_.size());
    restoring_ = false;
}

namespace validated {
bool IsDigitsText(const QString& text) {
    // Empty text counts as not digits.
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (c.unicode() < '0' || c.unicode() > '9') return false;
    return true;
}
}  // namespace validated

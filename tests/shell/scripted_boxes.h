#pragma once

// Message boxes that a test answers: each box is recorded (kind, title, text) and answered at
// once, a confirmation from a queue of answers (caYes when it is empty), any other box with its
// OK. `OnShow` runs while the box counts as open, so a test can look at the window at that
// moment or handle events there.

#include <deque>
#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

#include "shell/message_boxes.h"

struct TShownBox {
    TBoxKind Kind;
    QString Title;
    QString Text;
};

class TScriptedBoxes : public TMessageBoxes {
public:
    TConfirmAnswer Show(TBoxKind kind, const QString& title, const QString& text) override {
        Shown.push_back({kind, title, text});
        if (OnShow)
            OnShow(Shown.back());
        if (kind != bkConfirmation || Answers.empty())
            return caYes;
        const TConfirmAnswer answer = Answers.front();
        Answers.pop_front();
        return answer;
    }

    QStringList Texts() const {
        QStringList texts;
        for (const TShownBox& box : Shown)
            texts << box.Text;
        return texts;
    }

    std::vector<TShownBox> Shown;
    std::deque<TConfirmAnswer> Answers;
    std::function<void(const TShownBox&)> OnShow;
};

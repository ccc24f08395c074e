// A main window's side of the document windows for tests: records the
// recent files, the questions and the processing runs, answers the
// questions from a queue and saves through the window under a given name.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

#include "app/ui/dialog.h"
#include "app/windows/gen_mdi_child.h"

struct FakeChildHost final : TChildHost {
    void AddToRecentFiles(const QString& fileName) override { recent.push_back(fileName); }
    bool SaveChildAs(TGenMDIChild& child) override {
        ++saveDialogs;
        if (saveNames.empty()) return false;  // the dialog was cancelled
        const QString name = saveNames.front();
        saveNames.pop_front();
        return child.Save(name);
    }
    void ProcessChild(TGenMDIChild& child) override {
        processed.push_back(&child);
        if (process) process();
    }
    int AskYesNoCancel(const QString& caption, const QString& text) override {
        questions.push_back(caption + QStringLiteral("|") + text);
        if (answers.empty()) return ui::mrCancel;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void ShowHint(const QString& hint) override { hints.push_back(hint); }

    QStringList recent;
    QStringList questions;  // caption|text
    QStringList hints;
    std::deque<int> answers;
    std::deque<QString> saveNames;
    int saveDialogs = 0;
    std::vector<TGenMDIChild*> processed;
    std::function<void()> process;
};

#pragma once

#include "SingleInstance.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QMessageBox;
class QWidget;

namespace bw {

class Alert;

// What a start that cannot go on, or goes on unreachable, tells the person who started it. A
// start from a desktop launcher has no terminal: what is only printed is never seen.
namespace StartNotices {

// Shows a refusal; it returns once the person has read it.
using Presenter = std::function<void(const QString &text)>;

// The message box of a refusal: the text as plain text, with one OK button.
std::unique_ptr<QMessageBox> refusalBox(const QString &text);

// Shows refusalBox() and waits for it, where there is a screen to show it on: on the
// off-screen and minimal platforms nobody could read it or close it.
void showRefusal(const QString &text);

// What main does with a claim's outcome: nothing for Primary (the start goes on), 0 for
// Forwarded, and otherwise the problem printed to stderr, handed to `present` and 1.
std::optional<int> exitStatus(SingleInstance::Outcome outcome, const QString &problem,
                              const Presenter &present = showRefusal);

// An alert on the window that later starts cannot reach this one, since their options and
// files would not arrive.
Alert *showListenProblem(QWidget *window, const QString &text);

} // namespace StartNotices
} // namespace bw

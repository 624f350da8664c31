#include "engine/history.h"

#include <algorithm>
#include <utility>

#include "platform/paths.h"

namespace qv {

namespace {
constexpr std::size_t kLineBreak = 2; // CR LF after every line of the text form
}

std::string CommandHistory::LastLine() const {
    return lines_.empty() ? std::string() : lines_.back();
}

void CommandHistory::Flush() {
    if (!observer_ || suspended_ > 0) return;
    if (owedClear_) {
        owedClear_ = false;
        observer_->HistoryCleared();
    }
    if (owedRemoved_ > 0) {
        observer_->HistoryLinesRemovedFromFront(std::exchange(owedRemoved_, 0));
    }
    if (owedLastChanged_) {
        owedLastChanged_ = false;
        if (shown_ > 0) observer_->HistoryLineChanged(shown_ - 1);
    }
    if (shown_ < lines_.size()) {
        const std::size_t first = shown_;
        shown_ = lines_.size();
        observer_->HistoryLinesAppended(first, shown_ - first);
    }
}

void CommandHistory::ForgetView() {
    shown_ = lines_.size();
    owedClear_ = false;
    owedRemoved_ = 0;
    owedLastChanged_ = false;
}

void CommandHistory::ShowPrompt(const std::string& commandDirectory) {
    const std::string prompt = commandDirectory + "> ";
    if (!lines_.empty() && plat::SameText(lines_.back(), prompt)) return;
    TrimHistory();
    AddLine(prompt);
}

void CommandHistory::AppendToLastLine(const std::string& text) {
    if (lines_.empty()) {
        AddLine(text);
        return;
    }
    lines_.back() += text;
    textLength_ += text.size();
    if (shown_ == lines_.size()) owedLastChanged_ = true;
    Flush();
}

void CommandHistory::AddLine(std::string line) {
    textLength_ += line.size() + kLineBreak;
    lines_.push_back(std::move(line));
    Flush();
}

void CommandHistory::AddLines(const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    for (const auto& line : lines) {
        lines_.push_back(line);
        textLength_ += line.size() + kLineBreak;
    }
    Flush();
}

void CommandHistory::Clear() {
    gone_ += lines_.size();
    lines_.clear();
    textLength_ = 0;
    owedClear_ = owedClear_ || shown_ > 0 || owedRemoved_ > 0;
    owedRemoved_ = 0;
    owedLastChanged_ = false;
    shown_ = 0;
    Flush();
}

void CommandHistory::SetLines(std::vector<std::string> lines) {
    Clear();
    lines_ = std::move(lines);
    for (const auto& line : lines_)
        textLength_ += line.size() + kLineBreak;
    Flush();
}

void CommandHistory::TrimHistory() {
    if (textLength_ > kMaxTextLength) {
        // At least kTrimAmount characters go, and as many more as it takes to be back within the
        // limit: a long run of output (Type of a big file) must not outgrow the bound.
        std::size_t removedText = 0;
        std::size_t count = 0;
        while (count < lines_.size() &&
               (removedText <= kTrimAmount || textLength_ > kMaxTextLength)) {
            removedText += lines_[count].size();
            textLength_ -= lines_[count].size() + kLineBreak;
            ++count;
        }
        lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(count));
        gone_ += count;
        // Of the removed lines, those the view shows go from it; the rest it never saw.
        const std::size_t fromView = std::min(count, shown_);
        owedRemoved_ += fromView;
        shown_ -= fromView;
        if (shown_ == 0) owedLastChanged_ = false;
        Flush();
    }
    // Only the Command tab's box is ever attached, and only while that tab is the page shown.
    if (observer_ && suspended_ == 0) observer_->HistoryScrollToCaret();
}

std::string CommandHistory::Text() const {
    std::string text;
    text.reserve(textLength_);
    for (const auto& line : lines_) {
        text += line;
        text += "\r\n";
    }
    return text;
}

void CommandHistory::SuspendUpdates() {
    ++suspended_;
}

void CommandHistory::ResumeUpdates() {
    if (suspended_ == 0) return;
    if (--suspended_ == 0) Flush();
}

void CommandHistory::Attach(HistoryObserver* observer) {
    observer_ = observer;
    ForgetView();
    if (observer_) observer_->HistoryReset();
}

void CommandHistory::Detach(HistoryObserver* observer) {
    if (observer_ == observer) {
        observer_ = nullptr;
        ForgetView();
    }
}

} // namespace qv

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include "shell/WatchDlgTemplate.h"
#include "ui/win32/WindowBackend.h"

namespace tarnweld::ui {
namespace {

// Ends the dialog as soon as it is made.
class EndAtOnce final : public DialogEvents {
public:
    explicit EndAtOnce(DialogWindow& shown) : window(shown) {}

    bool OnInitDialog() override {
        window.EndDialog(kIdOk);
        return true;
    }
    void OnTimer(unsigned) override {}
    void OnClose() override {}
    void OnOK() override {}
    void OnCancel() override {}

private:
    DialogWindow& window;
};

// Restores standard error's buffer as it was.
class ErrorCapture {
public:
    ErrorCapture() : saved(std::cerr.rdbuf(captured.rdbuf())) {}
    ~ErrorCapture() { std::cerr.rdbuf(saved); }
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    std::string Text() const { return captured.str(); }

private:
    std::ostringstream captured;
    std::streambuf* saved;
};

// A dialog the system cannot make must not end the program as if it had run.
TEST(WindowBackendTest, ADialogThatCannotBeMadeMakesTheExitStatusAFailure) {
    const struct {
        int templateId;
        int result;
        int status;
        const char* complaint;  // what standard error says, as a pattern
    } cases[] = {
        {WatchDlgTemplate().id, kIdOk, EXIT_SUCCESS, ""},
        {4711, -1, EXIT_FAILURE, "tarnweld: the window could not be made \\(error [0-9]+\\)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.templateId);
        const std::unique_ptr<Backend> backend = WindowFrontEnd().start();
        ASSERT_NE(backend, nullptr);
        ASSERT_TRUE(backend->InitRichEdit());
        DialogTemplate dialog = WatchDlgTemplate();
        dialog.id = c.templateId;
        const std::unique_ptr<DialogWindow> window = backend->CreateDialogWindow(dialog);
        EndAtOnce events(*window);
        EXPECT_EQ(window->RunModal(events), c.result);
        const ErrorCapture error;
        EXPECT_EQ(backend->Finish(), c.status);
        EXPECT_TRUE(std::regex_match(error.Text(), std::regex(c.complaint))) << error.Text();
    }
}

}  // namespace
}  // namespace tarnweld::ui

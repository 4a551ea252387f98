// Peak resident size of the stream or the terminal front-end over many refreshes, with watched
// instances starting and stopping all the time on a fake clock and a fake process list, so
// that the log keeps growing far past its bound.
//
//   tarnweld_bench_memory stream|terminal REPORT [REFRESHES]
//
// The stream writes its log to standard output; the terminal needs one on standard output and
// input. The report is a JSON object with the peak at 1,000, 10,000 and 100,000 refreshes.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fakes/FakePlatform.h"
#include "shell/WatchDlg.h"
#include "shell/WatchDlgTemplate.h"
#include "ui/posix/StandardStreams.h"
#include "ui/posix/StopSignals.h"
#include "ui/stream/StreamBackend.h"
#include "ui/terminal/TerminalBackend.h"

namespace tarnweld::bench {
namespace {

// Refreshes run back to back within one firing of the real timer; the front-end draws
// between firings.
constexpr int kRefreshesPerFiring = 100;
constexpr int kOtherProcesses = 300;
constexpr int kSlots = 24;  // watched instances alive at a time, each restarted every few refreshes
const std::vector<std::string> kArguments = {"tarnweld", "2000", "worker", "Helper", "absent"};

long PeakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The machine as the program sees it: a clock that moves two seconds a refresh and a process
// list in which each slot's instance lives for 1 to 7 refreshes and is then replaced.
class ChurningMachine {
public:
    ChurningMachine() {
        for (int i = 0; i < kOtherProcesses; ++i) {
            fake.processes.processes.push_back({"daemon" + std::to_string(i % 40), NextPid()});
        }
        for (int slot = 0; slot < kSlots; ++slot) {
            fake.processes.processes.push_back({SlotName(slot), NextPid()});
        }
        fake.drives.Add('C', platform::DriveType::Fixed).spaceEx = {
            .freeBytesAvailable = 1ULL << 33,
            .totalBytes = 1ULL << 36,
            .totalFreeBytes = 1ULL << 33};
        fake.memory.status.totalPhys = 8ULL << 30;
        fake.memory.status.availPhys = 3ULL << 30;
    }

    void Advance(int refresh) {
        // The fakes keep a record of every call; a real platform keeps none.
        fake.processor.executedLeaves.clear();
        fake.drives.typeQueries.clear();
        fake.workstation.tick += 2000;
        const auto seconds = static_cast<int>(fake.workstation.tick / 1000);
        fake.workstation.time = {seconds / 3600 % 24, seconds / 60 % 60, seconds % 60};
        for (int slot = 0; slot < kSlots; ++slot) {
            if (refresh % (1 + slot % 7) == 0) {
                fake.processes.processes[static_cast<std::size_t>(kOtherProcesses + slot)].pid =
                    NextPid();
            }
        }
    }

    fakes::FakePlatform fake;

private:
    static std::string SlotName(int slot) {
        static const char* const kNames[] = {"worker", "helper", "HELPER", "Worker"};
        return kNames[slot % 4];
    }
    std::uint32_t NextPid() {
        // Pids wrap within a range, as they do on a busy machine.
        nextPid = nextPid >= 4'000'000 ? 1000 : nextPid + 1;
        return nextPid;
    }

    std::uint32_t nextPid = 1;
};

// The log pane as the front-end made it, counting the lines added to it.
class CountingPane : public ui::PaneWindow {
public:
    explicit CountingPane(ui::PaneWindow& shown) : pane(shown) {}

    std::string GetText() const override { return pane.GetText(); }
    void SetText(std::string_view text) override { pane.SetText(text); }
    void AppendText(std::string_view text) override {
        linesAdded += static_cast<long>(std::count(text.begin(), text.end(), '\n'));
        pane.AppendText(text);
    }
    void LimitLines(std::size_t lines) override { pane.LimitLines(lines); }
    std::size_t GetTextLength() const override { return pane.GetTextLength(); }
    int LineFromChar(std::size_t index) const override { return pane.LineFromChar(index); }
    void LineScroll(int lines) override { pane.LineScroll(lines); }
    void SetToolTip(std::string_view text) override { pane.SetToolTip(text); }

    long linesAdded = 0;

private:
    ui::PaneWindow& pane;
};

struct Sample {
    int refreshes;
    long peakResidentKiB;
};

// What a run found, kept beyond the window that found it.
struct Findings {
    std::vector<Sample> samples;
    long linesAdded = 0;
    long linesKept = 0;
};

// The front-end's own dialog window, whose timer fires as often as the window allows, each
// firing running a batch of refreshes; everything else goes to the window unchanged.
class DrivenWindow : public ui::DialogWindow, private ui::DialogEvents {
public:
    DrivenWindow(std::unique_ptr<ui::DialogWindow> shown, ChurningMachine& churning, int count,
                 Findings& found)
        : window(std::move(shown)), machine(churning), refreshes(count), findings(found) {}

    ui::PaneWindow* Control(int id) override {
        ui::PaneWindow* pane = window->Control(id);
        if (id != kIdLogPane || pane == nullptr) {
            return pane;
        }
        if (!log) {
            log = std::make_unique<CountingPane>(*pane);
        }
        return log.get();
    }
    std::string GetCaption() const override { return window->GetCaption(); }
    void SetCaption(std::string_view caption) override { window->SetCaption(caption); }
    void SetIcon(ui::IconSize size) override { window->SetIcon(size); }
    void ShowNotice(std::string_view notice) override { window->ShowNotice(notice); }
    bool SetTimer(unsigned id, unsigned) override { return window->SetTimer(id, 0); }
    void KillTimer(unsigned id) override { window->KillTimer(id); }
    int RunModal(ui::DialogEvents& dialog) override {
        events = &dialog;
        return window->RunModal(*this);
    }
    void EndDialog(int result) override { window->EndDialog(result); }

private:
    bool OnInitDialog() override { return events->OnInitDialog(); }
    void OnTimer(unsigned id) override {
        for (int i = 0; i < kRefreshesPerFiring && done < refreshes; ++i) {
            machine.Advance(++done);
            events->OnTimer(id);
            if (done == 1'000 || done == 10'000 || done == 100'000 || done == refreshes) {
                findings.samples.push_back({done, PeakResidentKiB()});
            }
        }
        if (done == refreshes) {
            Finish();
        }
    }
    void Finish() {
        if (log) {
            const std::string text = log->GetText();
            findings.linesAdded = log->linesAdded;
            findings.linesKept = std::count(text.begin(), text.end(), '\n');
        }
        events->OnClose();
    }
    void OnClose() override { events->OnClose(); }
    void OnOK() override { events->OnOK(); }
    void OnCancel() override { events->OnCancel(); }

    std::unique_ptr<ui::DialogWindow> window;
    ChurningMachine& machine;
    int refreshes;
    ui::DialogEvents* events = nullptr;
    std::unique_ptr<CountingPane> log;
    Findings& findings;
    int done = 0;
};

// Hands out the front-end's windows inside a DrivenWindow.
class DrivingBackend : public ui::Backend {
public:
    DrivingBackend(ui::Backend& frontEnd, ChurningMachine& churning, int count, Findings& found)
        : backend(frontEnd), machine(churning), refreshes(count), findings(found) {}

    void MessageBox(std::string_view text, std::string_view caption) override {
        backend.MessageBox(text, caption);
    }
    std::unique_ptr<ui::DialogWindow> CreateDialogWindow(
        const ui::DialogTemplate& dialog) override {
        auto window = backend.CreateDialogWindow(dialog);
        if (!window) {
            return nullptr;
        }
        return std::make_unique<DrivenWindow>(std::move(window), machine, refreshes, findings);
    }

private:
    ui::Backend& backend;
    ChurningMachine& machine;
    int refreshes;
    Findings& findings;
};

void WriteReport(std::ostream& out, std::string_view frontEnd, const Findings& findings,
                 long baselineKiB) {
    out << "{\"front_end\": \"" << frontEnd << "\", \"baseline_kib\": " << baselineKiB
        << ", \"log_lines_added\": " << findings.linesAdded
        << ", \"log_lines_kept\": " << findings.linesKept << ", \"samples\": [";
    const char* separator = "";
    for (const Sample& sample : findings.samples) {
        out << separator << "{\"refreshes\": " << sample.refreshes
            << ", \"peak_rss_kib\": " << sample.peakResidentKiB << "}";
        separator = ", ";
    }
    out << "]}\n";
}

std::unique_ptr<ui::Backend> MakeFrontEnd(std::string_view frontEnd) {
    if (frontEnd == "stream") {
        return std::make_unique<ui::StreamBackend>(ui::DescriptorSink(STDOUT_FILENO),
                                                   ui::DescriptorSink(STDERR_FILENO), false,
                                                   std::make_unique<ui::StopSignals>());
    }
    if (frontEnd == "terminal") {
        return ui::TerminalBackend::Start(stdout, stdin);
    }
    return nullptr;
}

int Run(std::string_view frontEnd, const char* reportPath, int refreshes) {
    const long baselineKiB = PeakResidentKiB();
    ChurningMachine machine;
    const std::unique_ptr<ui::Backend> backend = MakeFrontEnd(frontEnd);
    if (!backend) {
        std::cerr << "tarnweld_bench_memory: no " << frontEnd << " front-end here\n";
        return 1;
    }
    Findings findings;
    DrivingBackend driving(*backend, machine, refreshes, findings);
    {
        CWatchDlg dialog(driving, machine.fake.platform, kArguments);
        dialog.DoModal();
    }
    std::ofstream report(reportPath);
    WriteReport(report, frontEnd, findings, baselineKiB);
    return report ? 0 : 1;
}

}  // namespace
}  // namespace tarnweld::bench

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: tarnweld_bench_memory stream|terminal REPORT [REFRESHES]\n";
        return 2;
    }
    const int refreshes = argc > 3 ? std::max(1, std::atoi(argv[3])) : 100'000;
    return tarnweld::bench::Run(argv[1], argv[2], refreshes);
}

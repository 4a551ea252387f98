#include "process/ProcessEnumerator.h"

namespace tarnweld {

CProcessEnumerator::CProcessEnumerator(platform::ProcessSource& processes)
    : useProcessStatusApi(processes.UseProcessStatusApi()), source(processes) {}

CProcessEnumerator::~CProcessEnumerator() {
    // Also after a failed load: a load that failed halfway still holds what it got, and the
    // source frees only what it holds.
    if (librariesRequested) {
        source.ReleaseProcessLibraries();
    }
}

bool CProcessEnumerator::OnProcessFound(std::string_view, std::uint32_t) {
    return true;
}

bool CProcessEnumerator::LoadProcessLibraries() {
    librariesRequested = true;
    return source.LoadProcessLibraries();
}

bool CProcessEnumerator::EnumerateProcesses() {
    return source.EnumerateProcesses(*this);
}

}  // namespace tarnweld

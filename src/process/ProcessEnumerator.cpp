#include "process/ProcessEnumerator.h"

namespace tarnweld {

CProcessEnumerator::CProcessEnumerator(platform::ProcessSource& source)
    : useProcessStatusApi(source.UseProcessStatusApi()), source_(source) {}

CProcessEnumerator::~CProcessEnumerator() {
    // Also after a failed load: a load that failed halfway still holds what it got, and the
    // source frees only what it holds.
    if (librariesRequested_) {
        source_.ReleaseProcessLibraries();
    }
}

bool CProcessEnumerator::OnProcessFound(std::string_view, std::uint32_t) {
    return true;
}

bool CProcessEnumerator::LoadProcessLibraries() {
    librariesRequested_ = true;
    return source_.LoadProcessLibraries();
}

bool CProcessEnumerator::EnumerateProcesses() {
    return source_.EnumerateProcesses(*this);
}

}  // namespace tarnweld

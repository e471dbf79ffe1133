#pragma once

class QCoreApplication;

namespace vessra::shell {

// Ends the event loop in an orderly way on SIGINT/SIGTERM (console Ctrl+C/close on Windows), so the
// web profile flushes local storage before the process exits.
void quitOnTerminationSignals(QCoreApplication& app);

}  // namespace vessra::shell

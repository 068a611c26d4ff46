#pragma once

class QProcess;

namespace davad::platform {

// Makes a process not yet started end together with the client, also when the
// client crashes (on Windows the runner's kill-on-close job does this).
void tieToClient(QProcess& process);

}  // namespace davad::platform

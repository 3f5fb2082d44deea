// The installer's window model without a window, for the runs that show none
// (an unattended install, the part for everyone with administrator rights):
// every request is dropped.
#pragma once

#include <string>

#include "installer/main_form.h"

namespace pavonix {

class NoInstallerView final : public InstallerView {
 public:
  void ActivateSkin() override {}
  void SetCaption(const std::string&) override {}
  void SetTitle(const std::string&) override {}
  void SetInstallText(const std::string&) override {}
  void SetMemoLeft(InstallerMemo, int) override {}
  void ClearLog() override {}
  void AppendLog(const std::string&) override {}
  int Progress() override { return 0; }
  void SetProgress(int) override {}
  void SetCloseTimer(bool) override {}
  void Close() override {}
  void ShowInstallKind(InstallKind, bool) override {}
};

}  // namespace pavonix

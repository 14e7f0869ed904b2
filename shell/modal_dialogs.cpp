#include "shell/app_globals.h"
#include "shell/dialogs/about_dialog.h"
#include "shell/dialogs/options_dialog.h"
#include "shell/dialogs/statistics_dialog.h"
#include "shell/dialogs/view_dialog.h"

// The program's dialogs join here; a command whose dialog is missing opens nothing.
ModalDialogs DefaultModalDialogs() {
  ModalDialogs dialogs;
  dialogs.about = AboutDialog;
  dialogs.view = ViewDialog;
  dialogs.options = OptionsDialog;
  dialogs.statistics = StatisticsDialog;
  return dialogs;
}

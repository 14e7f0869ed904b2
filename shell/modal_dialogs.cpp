#include "shell/app_globals.h"
#include "shell/dialogs/about_dialog.h"
#include "shell/dialogs/complex_parameters_dialog.h"
#include "shell/dialogs/fractal_type_dialog.h"
#include "shell/dialogs/options_dialog.h"
#include "shell/dialogs/orbit_parameters_dialog.h"
#include "shell/dialogs/statistics_dialog.h"
#include "shell/dialogs/view_dialog.h"

// Where the dialogs of the program join the window's commands; a command
// whose dialog is missing opens nothing.
ModalDialogs DefaultModalDialogs() {
  ModalDialogs dialogs;
  dialogs.about = RunAboutDialog;
  dialogs.orbitParameters = RunOrbitParametersDialog;
  dialogs.fractalType = RunFractalTypeDialog;
  dialogs.view = RunViewDialog;
  dialogs.complexParameters = RunComplexParametersDialog;
  dialogs.options = RunOptionsDialog;
  dialogs.statistics = RunStatisticsDialog;
  return dialogs;
}

#include "shell/app_globals.h"
#include "shell/dialogs/complex_parameters_dialog.h"
#include "shell/dialogs/fractal_type_dialog.h"
#include "shell/dialogs/orbit_parameters_dialog.h"

// Where the dialogs of the program join the window's commands.
ModalDialogs DefaultModalDialogs() {
  ModalDialogs dialogs;
  dialogs.fractalType = RunFractalTypeDialog;
  dialogs.orbitParameters = RunOrbitParametersDialog;
  dialogs.complexParameters = RunComplexParametersDialog;
  return dialogs;
}

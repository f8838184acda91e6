// Tamblo's entry point: create the query window and run its event loop.
#include "platform/platform.h"
#include "window/tamblof.h"

int main(int argc, char** argv) {
  tamblo::TAMBLOf form;
  return tamblo::platform::Run(form, argc, argv);
}

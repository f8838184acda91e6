// Tamblo's entry point: hands the command tail to the query window, which runs Tamblo's whole life.
#include "platform/platform.h"
#include "window/tamblof.h"

int main(int argc, char** argv) {
  tamblo::TAMBLOf form;
  return form.Run(tamblo::platform::CommandTail(argc, argv));
}

#include "ui/shell/startup.h"

int main(int argc, char** argv) {
  return davad::ui::qMain(argc, argv);
}

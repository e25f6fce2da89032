#include <string>
#include <vector>

#include "app/player.h"

int main(int argc, char** argv) {
  return pb::runPlayer(std::vector<std::string>(argv + 1, argv + argc));
}

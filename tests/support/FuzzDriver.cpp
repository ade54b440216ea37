// Runs a fuzzing entry point (LLVMFuzzerTestOneInput) without libFuzzer, for the GCC builds:
// over the files named on the command line, and over the files of every folder named there (the
// seeds, the same corpus libFuzzer starts from) with a fixed number of deterministic mutations of
// them. A fault shows as a sanitizer report or an uncaught exception.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);
extern "C" int LLVMFuzzerInitialize(int* Argc, char*** Argv);

namespace {
void Run(const std::string& Input) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(Input.data()), Input.size());
}

std::string ReadFile(const std::filesystem::path& Path) {
  std::ifstream File(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(File), {});
}

std::string Mutate(std::string Input, std::mt19937& Random, const std::vector<std::string>& Seeds) {
  const int Steps = 1 + static_cast<int>(Random() % 4);
  for (int i = 0; i < Steps; ++i) {
    const size_t At = Input.empty() ? 0 : Random() % (Input.size() + 1);
    switch (Random() % 5) {
      case 0:  // insert a byte
        Input.insert(Input.begin() + static_cast<std::ptrdiff_t>(At), static_cast<char>(Random()));
        break;
      case 1:  // drop a byte
        if (At < Input.size()) Input.erase(At, 1);
        break;
      case 2:  // change a byte
        if (At < Input.size()) Input[At] = static_cast<char>(Random());
        break;
      case 3: {  // splice in a piece of another seed
        const std::string& Other = Seeds[Random() % Seeds.size()];
        if (Other.empty()) break;
        const size_t From = Random() % Other.size();
        Input.insert(At, Other.substr(From, 1 + Random() % (Other.size() - From)));
        break;
      }
      default:  // repeat a piece
        if (At < Input.size()) Input.insert(At, Input.substr(At, 1 + Random() % 8));
        break;
    }
  }
  return Input;
}
}  // namespace

int main(int argc, char** argv) {
  LLVMFuzzerInitialize(&argc, &argv);
  std::vector<std::string> Seeds;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path Path(argv[i]);
    if (!std::filesystem::is_directory(Path)) {
      Run(ReadFile(Path));
      continue;
    }
    // In name order, so that the mutations below are the same on every run.
    std::vector<std::filesystem::path> Files;
    for (const auto& Entry : std::filesystem::directory_iterator(Path))
      if (Entry.is_regular_file()) Files.push_back(Entry.path());
    std::sort(Files.begin(), Files.end());
    for (const auto& File : Files) Seeds.push_back(ReadFile(File));
  }
  if (Seeds.empty()) return 0;
  for (const std::string& Seed : Seeds) Run(Seed);
  std::mt19937 Random(20261214);
  const int Rounds = 100000;
  std::string Input;
  for (int Round = 0; Round < Rounds; ++Round) {
    // Mostly build on the last input, so that mutations accumulate; now and then start over.
    if (Round % 16 == 0) Input = Seeds[Random() % Seeds.size()];
    Input = Mutate(Input, Random, Seeds);
    if (Input.size() > 4096) Input.resize(4096);
    Run(Input);
  }
  std::printf("%d inputs read\n", static_cast<int>(Seeds.size()) + Rounds);
  return 0;
}

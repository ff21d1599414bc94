// `kelsor-db`: builds a structure database from structure files and looks into one.
#include <exception>
#include <iostream>
#include <new>
#include <string>

#include "chem/element_table.h"
#include "dbtool/database_tool.h"

namespace {

/// The command line after the program's name, to say what failed.
std::string CommandText(int argc, char** argv) {
  std::string text = "kelsor-db";
  for (int i = 1; i < argc; ++i) text += std::string(" ") + argv[i];
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  // Whatever escapes is a message and a status, never an abort.
  try {
    std::ios::sync_with_stdio(false);
    kelsor::LoadElementTable();
    return kelsor::RunDatabaseTool(argc, argv, std::cout, std::cerr);
  } catch (const std::bad_alloc&) {
    std::cout.flush();
    std::cerr << CommandText(argc, argv) << ": not enough memory." << std::endl;
  } catch (const std::exception& error) {
    std::cout.flush();
    std::cerr << CommandText(argc, argv) << ": " << error.what() << std::endl;
  } catch (...) {
    std::cout.flush();
    std::cerr << CommandText(argc, argv) << ": unknown failure." << std::endl;
  }
  return 70;
}

// `kelsor-db`: builds a structure database from structure files and looks into one.
#include <iostream>

#include "chem/element_table.h"
#include "dbtool/database_tool.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  kelsor::LoadElementTable();
  return kelsor::RunDatabaseTool(argc, argv, std::cout, std::cerr);
}

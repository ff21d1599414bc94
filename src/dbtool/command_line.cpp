/*
 * Turns the command line into one call of the database tool and returns its result as the exit
 * code. Options are bound to local variables that app.parse fills, so the subcommands are all
 * declared before parsing and one branch is chosen after it.
 */
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <ostream>

#include "dbtool/database_tool.h"

namespace kelsor {

int RunDatabaseTool(int argc, char** argv, std::ostream& out, std::ostream& err) {
  CLI::App app{"kelsor-db: builds and inspects Kelsor structure databases (BASE.SLB and BASE.IDN)", "kelsor-db"};
  app.require_subcommand(1);

  TCreateOptions create;
  CLI::App* createCommand = app.add_subcommand(
      "create",
      "Builds BASE.SLB and BASE.IDN from Molfile/SD files (also .sdf.gz, .mol.gz) and Lexiform (.lxf) files. "
      "Records the structure model cannot hold are skipped and named on standard error. The files are written "
      "under temporary names and replace an existing database only when complete.");
  createCommand->add_option("BASE", create.BaseName, "Database base name, without extension")->required();
  // Order matters: without --id-tag a record is identified by its position counted through all
  // files.
  createCommand->add_option("FILE", create.FileNames, "Structure files, read in this order")->required();
  createCommand->add_option("--id-tag", create.IdTag,
                            "SD data item that holds each record's identifier (default: the record's position)");
  createCommand->add_flag("--quiet,-q", create.Quiet, "Leave out the lines about single records and the progress bar");
  createCommand->add_flag("--force", create.Force,
                          "Replace BASE.SLB and BASE.IDN also when they exist and are not a Kelsor database");
  // The range starts at 1 because a size of 0 or less means one unsharded database to
  // CreateDatabase.
  createCommand
      ->add_option("--shard-size", create.ShardSize,
                   "Write the stored records N at a time to BASE-0001.SLB/.IDN, BASE-0002.SLB/.IDN, ... in input "
                   "order, with the identifiers one database would give them")
      ->check(CLI::Range(1, 2147483647));

  // Shared by the three commands below, since only one of them can run.
  std::string baseName;
  CLI::App* listCommand = app.add_subcommand("list", "Prints identifier, name, formula and atom count per entry");
  listCommand->add_option("BASE", baseName, "Database base name")->required();
  CLI::App* infoCommand = app.add_subcommand("info", "Prints the entry and block counts");
  infoCommand->add_option("BASE", baseName, "Database base name")->required();
  CLI::App* checkCommand = app.add_subcommand("check", "Reads every entry and names each damaged one");
  checkCommand->add_option("BASE", baseName, "Database base name")->required();

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // A request for help also arrives as a ParseError; exit then prints the help to out and
    // returns 0, while real errors go to err with another code.
    return app.exit(error, out, err);
  }
  if (*createCommand) {
    create.ShowProgress = isatty(STDERR_FILENO) != 0;
    return CreateDatabase(create, out, err);
  }
  if (*listCommand) return ListDatabase(baseName, out, err);
  if (*infoCommand) return DatabaseInfo(baseName, out, err);
  // require_subcommand(1) lets exactly one subcommand through, so only check is left here.
  return CheckDatabase(baseName, out, err);
}

}  // namespace kelsor

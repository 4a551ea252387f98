#include "shell/CommandLineHelp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnweld {
namespace {

TEST(CommandLineHelp, OnlyAsTheOnlyArgumentDoHelpAndVersionAnswer) {
    using Arguments = std::vector<std::string>;
    const auto help = ConventionalAnswer({"tarnweld", "--help"});
    ASSERT_TRUE(help.has_value());
    EXPECT_TRUE(help->starts_with("Usage: tarnweld INTERVAL [PROGRAM ...]\n")) << *help;
    EXPECT_EQ(ConventionalAnswer({"tarnweld", "--version"}), "tarnweld " TARNWELD_VERSION "\n");
    // Anywhere else they are an interval (which reads as 0) or a name to watch.
    for (const Arguments& other :
         {Arguments{"tarnweld"}, Arguments{"tarnweld", "2000"}, Arguments{"tarnweld", "-h"},
          Arguments{"tarnweld", "--help", "sshd"}, Arguments{"tarnweld", "2000", "--version"},
          Arguments{"tarnweld", "--HELP"}}) {
        EXPECT_EQ(ConventionalAnswer(other), std::nullopt) << other.size();
    }
}

}  // namespace
}  // namespace tarnweld

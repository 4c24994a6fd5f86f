// Strong studies through the built program's report: every study keeps p, z and X², a tail
// below the single range stored as the smallest normal single, whose z is 13.51596.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

const std::string kProgram = std::string(OSTRELAN_BINARY_DIR) + "/ostrelan";

// Standard output of the program run with the arguments (and its exit status).
std::string Output(const std::string& args, int& status) {
  std::string out;
  FILE* pipe = ::popen((kProgram + " " + args + " 2>/dev/null </dev/null").c_str(), "r");
  if (pipe == nullptr) return out;
  char buf[4096];
  std::size_t got = 0;
  while ((got = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, got);
  status = ::pclose(pipe);
  return out;
}

TEST(StrongStudiesReport, PZAndChiSquareOfEveryStudy) {
  char pattern[] = "/tmp/ostrelan-strong-XXXXXX.csv";
  const int fd = ::mkstemps(pattern, 4);
  ASSERT_GE(fd, 0);
  ::close(fd);
  std::ofstream(pattern) << "r,N\n.5,1000\n.95,32767\n.3,1000\n.66,142\n";
  int status = -1;
  const std::string csv = Output("report " + std::string(pattern) + " --csv", status);
  EXPECT_EQ(status, 0);
  // p, X² and z to 7 digits; the references (60-digit mpmath) are 1.5187360e-22 with z
  // 9.9344727, 2.0641353e-19 with z 9.1170696, and z 13.515957 of the smallest normal single.
  for (const char* row :
       {"\r\n1,,1.175494E-38,", ",182.6811,13.51596,1000,", "\r\n2,,1.175494E-38,",
        ",182.6811,13.51596,32767,", "\r\n3,,1.518736E-22,", ",9.934472,1000,",
        "\r\n4,,2.064135E-19,", ",9.117069,142,"}) {
    EXPECT_NE(csv.find(row), std::string::npos) << row << "\n" << csv;
  }
  const std::string results = Output("report " + std::string(pattern) + " --results", status);
  EXPECT_EQ(status, 0);
  for (const char* row : {"\r\nN p,4,", "\r\nN X2,4,", "\r\nN z,4,"}) {
    EXPECT_NE(results.find(row), std::string::npos) << row << "\n" << results;
  }
  const std::string text = Output("report " + std::string(pattern), status);
  EXPECT_EQ(status, 0);
  for (const char* cells :
       {"    182.681     13.516      1000*", "    182.681     13.516     32767*",
        "     98.694      9.934      1000*", "     83.121      9.117       142*", "k = 4)"}) {
    EXPECT_NE(text.find(cells), std::string::npos) << cells << "\n" << text;
  }
  std::remove(pattern);
}

}  // namespace

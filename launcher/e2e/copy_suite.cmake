# Makes DIR a suite directory holding only FILES (a "|"-separated list), for the tests that need
# a part of the suite to be missing.
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
string(REPLACE "|" ";" files "${FILES}")
file(COPY ${files} DESTINATION ${DIR})

// The advice given when a step would overflow, in the window's words and in a batch run's.
#include "scenario/overflow_advice.h"

#include "sim/field_state.h"

std::string OverflowAdvice(int scheme) {
  // A field that overflowed under Lax-Wendroff can still be stepped by the upwind scheme
  // without diffusion: its largest term divides by the cell width, not by its square.
  return scheme == SchemeLaxWendroff
             ? "The Lax-Wendroff scheme has become unstable and the temperature has "
               "grown too large to represent, so the run has been paused. The field "
               "is as it was before the failed step. The scheme corrects each axis on its "
               "own, so under a flow that moves along both axes some waves grow by up to "
               "about 3 % a step.\n\nSwitch to Simple Upwind and set the diffusion to 0, "
               "then press Start."
             : "The temperature has grown too large to represent, so the run has "
               "been paused. The field is as it was before the failed step.\n\n"
               "Set the diffusion to 0 or deposit cooler fluid over the hottest "
               "region, then press Start.";
}

std::string BatchOverflowAdvice(int scheme, const std::string& lastField) {
  return scheme == SchemeLaxWendroff
             ? "The Lax-Wendroff scheme has become unstable: it corrects each axis on its own, "
               "so under a flow that moves along both axes some waves grow by up to about 3 % "
               "a step. Run again with --scheme upwind, or go on from the last field with "
               "--field " +
                   lastField + " --scheme upwind."
             : "The temperature has grown too large to represent. Run again with --diffusion 0 "
               "or cooler values, or go on from the last field with --field " +
                   lastField + " --diffusion 0.";
}

std::string SimulationOverflowAdvice(int scheme) {
  return scheme == SchemeLaxWendroff
             ? "The Lax-Wendroff scheme has become unstable: it corrects each axis on its own, "
               "so under a flow that moves along both axes some waves grow by up to about 3 % "
               "a step. Set scheme = \"upwind\" and diffusion = 0, then step on."
             : "The temperature has grown too large to represent. Set diffusion = 0 or deposit "
               "cooler fluid over the hottest region, then step on.";
}

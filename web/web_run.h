// The model as the page drives it, through a plain C interface that JavaScript calls on the
// WebAssembly module: a run made from the window's command-line options, read by the command
// line's parser (a session's --play among them), its session played as its steps reach them, as a
// batch run plays it, the steps with their overflow refusal, and the state read back as bytes.
// Nothing here decides a rule of the model: every value goes through the parser, every action
// through the batch run's player, every message is the program's own.
//
// The calls never throw. A call that fails returns its failure value and leaves its message in
// ads_message(); every call that can fail clears the message first. Texts go in as UTF-8 and
// come out as NUL-terminated UTF-8. The pointers a run returns stay valid until the next call
// on that run.
//
// Options go in packed: each argument's bytes followed by a NUL, back to back, `size` bytes in
// all ("--flow\0swirl\0--deposit\00040,75\0"). Files a session or --field names are read from
// the module's file system, where the page writes them first.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef struct AdsRun AdsRun;

// The window's start-up state, then the options: those before the first --at are played at
// once, the rest as the steps reach them. Null, with the command line's message, for a bad value,
// a session file's fault (naming the file and its line), a field file's fault, and an option of
// a batch run or of a recording, which the page does not take.
AdsRun* ads_create(const char* packed, int size);
void ads_destroy(AdsRun* run);

// The options played now, on a run under way: a --slice takes the lowest slot its open slices
// leave. Returns the slot of the last slice it opened, -1 when it opened none, and -2 for a
// fault, changing nothing. An --at among them is refused: the session of a run is given when
// it is made.
int ads_apply(AdsRun* run, const char* packed, int size);

// Takes up to `steps` steps, as the window's ticks take them, each followed by the session's
// actions due then. Returns the steps taken. A step that would overflow is not taken: the field
// stays as before it, the call returns the steps taken before it, and the message is the
// window's advice for the scheme. Fewer than 0 steps: none.
int ads_step(AdsRun* run, int steps);

// The steps taken and the time.
int ads_steps(const AdsRun* run);
double ads_time(const AdsRun* run);
// The step of the session's last --at, 0 without one, and whether actions are left to play.
int ads_session_end(const AdsRun* run);
int ads_session_pending(const AdsRun* run);

// The grid's used rows and columns (NY + 1 and NX + 1).
int ads_rows(const AdsRun* run);
int ads_columns(const AdsRun* run);

// Row-major copies of the used cells: the temperature, the rates of the last step, and the
// velocity (VelX's cells, then VelY's). Each holds rows * columns doubles (the velocity twice
// that).
const double* ads_field(AdsRun* run);
const double* ads_rate(AdsRun* run);
const double* ads_velocity(AdsRun* run);

// The field as a batch run's field-<step>.csv holds it, and its length in bytes.
const char* ads_field_csv(AdsRun* run);
int ads_text_size(const AdsRun* run);

// The settings, as their options name them: the flow ("swirl"), the scheme ("upwind"), the blob
// size ("medium"); and as numbers: the diffusion, the blob temperature, the largest squared
// speed (MaxVelSq), and whether the run's Pause is down.
const char* ads_flow(const AdsRun* run);
const char* ads_scheme(const AdsRun* run);
const char* ads_blob_size(const AdsRun* run);
double ads_diffusion(const AdsRun* run);
double ads_blob_temperature(const AdsRun* run);
double ads_max_speed_squared(const AdsRun* run);
int ads_paused(const AdsRun* run);

// The open slices in slot order, five ints each: the slot, then X0, Y0, X1, Y1.
int ads_slice_count(const AdsRun* run);
const int* ads_slices(AdsRun* run);

// The values the command line's option `option` takes ("--flow", "--scheme", "--blob-size"),
// from the tables its parser reads them with, in their order, joined by ','; "" for another.
const char* ads_choices(const char* option);
// The cells along each side of a run's grid.
int ads_grid_side(void);

// The message of the last call that failed or stopped, "" when none did.
const char* ads_message(void);

#ifdef __cplusplus
}
#endif

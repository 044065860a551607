// Defines one function that does nothing and touches no state.
void hy_empty_game() {}

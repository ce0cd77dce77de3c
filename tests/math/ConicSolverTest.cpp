// Tests of the interior-point solvers.

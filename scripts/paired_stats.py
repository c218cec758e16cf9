"""The statistics of the paired benchmark scripts: a median with its
distribution-free confidence interval."""
import math


def median_interval(values):
    """Median of values and the order statistics around it that hold it with
    at least 95 % probability whatever the distribution: cut m values from
    each end, m the largest with P(X <= m) <= 2.5 % for X ~ B(n, 1/2); the
    interval's level is 1 - 2 P(X <= m) (below 95 % only with fewer than six
    values). Returns (median, low, high, level)."""
    x = sorted(values)
    n = len(x)
    med = x[n // 2] if n % 2 else (x[n // 2 - 1] + x[n // 2]) / 2
    at_most = lambda k: sum(math.comb(n, i) for i in range(k + 1)) / 2 ** n
    m = 0
    while m + 1 < n / 2 and at_most(m + 1) <= 0.025:
        m += 1
    return med, x[m], x[n - 1 - m], 1 - 2 * at_most(m)

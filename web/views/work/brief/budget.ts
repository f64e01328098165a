// The budget controls of the brief preview.

export const budgetPresets = [600, 1000, 1500, 2500, 4000] as const;
export const BUDGET_START = 1500;
export const BUDGET_MIN = 300;
export const BUDGET_MAX = 4000;
export const BUDGET_STEP = 100;

const FIRST = budgetPresets[0];
const LAST = budgetPresets[budgetPresets.length - 1] ?? BUDGET_MAX;

/** The preset before the first one that is at least the budget; 600 at or below the first preset. */
export function smallerBudget(budget: number): number {
  if (budget <= FIRST) return FIRST;
  const index = budgetPresets.findIndex((preset) => preset >= budget);
  return index < 0 ? LAST : (budgetPresets[index - 1] ?? FIRST);
}

/** The first preset greater than the budget; the budget itself when there is none. */
export function biggerBudget(budget: number): number {
  return budgetPresets.find((preset) => preset > budget) ?? budget;
}

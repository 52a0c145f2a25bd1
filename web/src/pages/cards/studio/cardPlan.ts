// The card planner call: the recipe and short title of a card's title. The category, density
// and style preference are fixed; the writer's choices do not reach the planner.
import { isPlainObject } from '../../../store/persistence';
import type { LumaroPlanResult } from './cardStore';

export type Invoke = (cmd: string, args?: Record<string, unknown>) => Promise<unknown>;

export const PLAN_CATEGORY = 'lifestyle';
export const PLAN_DENSITY = 0.2;

const PLAN_FIELDS = ['recipe_id', 'recipe_label', 'family', 'short_title'] as const;

export async function planCard(invoke: Invoke, title: string): Promise<LumaroPlanResult> {
  const answer = await invoke('lumaro_plan', {
    args: { category: PLAN_CATEGORY, density: PLAN_DENSITY, prefer_swiss: false, title },
  });
  if (!isPlainObject(answer) || !PLAN_FIELDS.every((field) => typeof answer[field] === 'string')) {
    throw new Error('lumaro_plan: unexpected answer');
  }
  return {
    recipe_id: answer.recipe_id as string,
    recipe_label: answer.recipe_label as string,
    family: answer.family as string,
    short_title: answer.short_title as string,
  };
}

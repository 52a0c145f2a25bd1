// The cool-down table: candidates that failed are skipped for a growing time.

/** 60 s, 5 min, 25 min, then 60 min for every further failure. */
export const COOL_DOWN_STEPS_MS: readonly number[] = [60_000, 300_000, 1_500_000, 3_600_000];

export interface CoolDownRecord {
  failCount: number;
  coolUntil: number;
}

export const coolDownKey = (provider: string, model: string): string => `${provider}::${model}`;

export class CoolDownTable {
  readonly records = new Map<string, CoolDownRecord>();

  constructor(private readonly now: () => number) {}

  isCooling(provider: string, model: string): boolean {
    const record = this.records.get(coolDownKey(provider, model));
    return record !== undefined && this.now() < record.coolUntil;
  }

  /** One more failure: the next, longer step; a record outlives its cool-down. */
  recordFailure(provider: string, model: string): void {
    const key = coolDownKey(provider, model);
    const failCount = (this.records.get(key)?.failCount ?? 0) + 1;
    const step = COOL_DOWN_STEPS_MS[Math.min(failCount, COOL_DOWN_STEPS_MS.length) - 1];
    this.records.set(key, { failCount, coolUntil: this.now() + step });
  }

  /** Output from the candidate: it starts afresh. */
  recordOutput(provider: string, model: string): void {
    this.records.delete(coolDownKey(provider, model));
  }
}

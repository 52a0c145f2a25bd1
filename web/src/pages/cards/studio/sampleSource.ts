// The source text the AI card copy starts from before the writer gives one.
export const SAMPLE_SOURCE = [
  '番茄工作法不只能提升专注，也能带来稳定的工作节奏。',
  '二十五分钟的专注时段减少频繁切换；短暂休息让注意力及时恢复；任务清单则统一了计划、执行与复盘流程。',
  '先从每天两个番茄钟开始，再逐步调整时长与节奏，不必一开始就严格遵守所有规则。',
].join('\n\n');

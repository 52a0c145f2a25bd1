// The card the stage draws while the set is empty.
import type { CardCopy } from './cardTables';

export const SAMPLE_CARD: CardCopy = {
  title: '（示例）一个周末学会番茄工作法',
  subtitle: '从两个番茄钟开始',
  sections: [
    { heading: '专注', body: '二十五分钟只做一件事' },
    { heading: '恢复', body: '短暂休息让注意力回到正轨' },
    { heading: '复盘', body: '任务清单记录计划与完成情况' },
  ],
  footer: '',
};

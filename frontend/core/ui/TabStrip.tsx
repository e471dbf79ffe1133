import type { ReactNode } from 'react';
import { cn } from './cn';

export interface TabItem<K extends string | number> {
  key: K;
  label: ReactNode;
}

/** A row of tabs over one view's content: the chosen tab is marked for assistive technology too. */
export function TabStrip<K extends string | number>({
  tabs,
  value,
  onChange,
  label,
  className,
}: {
  tabs: readonly TabItem<K>[];
  value: K;
  onChange: (key: K) => void;
  label?: string;
  className?: string;
}) {
  return (
    <div className={cn('flex flex-wrap gap-2 border-b border-border pb-2', className)} role="tablist" aria-label={label}>
      {tabs.map((tab) => (
        <button
          key={String(tab.key)}
          type="button"
          role="tab"
          aria-selected={value === tab.key}
          className={`flex items-center gap-2 rounded-md px-3 py-1.5 text-sm ${value === tab.key ? 'bg-muted font-medium' : 'hover:bg-muted/60'}`}
          onClick={() => onChange(tab.key)}
        >
          {tab.label}
        </button>
      ))}
    </div>
  );
}

import type { ReactNode } from 'react';
import { Search } from 'lucide-react';
import { Input } from './Input';

/** The search box above a list, with the list's other filters beside it. */
export function FilterBar({
  search,
  onSearch,
  placeholder,
  label,
  children,
}: {
  search: string;
  onSearch: (text: string) => void;
  placeholder: string;
  /** The search box's accessible name. */
  label: string;
  children?: ReactNode;
}) {
  return (
    <div className="flex flex-wrap items-center gap-3">
      <div className="relative min-w-[16rem] flex-1">
        <Search className="absolute left-3 top-3 h-4 w-4 text-muted-foreground" aria-hidden="true" />
        <Input
          className="pl-9"
          placeholder={placeholder}
          aria-label={label}
          value={search}
          onChange={(event) => onSearch(event.target.value)}
        />
      </div>
      {children}
    </div>
  );
}

// An account chooser with its own search, over groups of accounts already narrowed by the
// view-wide filter.
import { useState } from 'react';
import { ChevronDown } from 'lucide-react';
import { Button, Input } from '@/core/ui';
import { Popover, PopoverContent, PopoverTrigger } from '@/core/ui/Popover';
import type { LedgerAccount } from './accountRules';

export interface ChooserGroup {
  label?: string;
  empty: string;
  accounts: LedgerAccount[];
}

const matches = (account: LedgerAccount, text: string) =>
  String(account.account_name ?? '')
    .toLowerCase()
    .includes(text.trim().toLowerCase());

/** Accounts whose name contains the text, ignoring case. */
export const filterByName = (accounts: LedgerAccount[], text: string) =>
  text.trim() ? accounts.filter((a) => matches(a, text)) : accounts;

export function AccountChooser({
  label,
  groups,
  value,
  onChange,
  all,
}: {
  label: string;
  groups: ChooserGroup[];
  value: string;
  onChange: (id: string) => void;
  /** Every account, to name the chosen one even when a filter hides it. */
  all: LedgerAccount[];
}) {
  const [open, setOpen] = useState(false);
  const [search, setSearch] = useState('');
  const chosen = all.find((a) => String(a.id) === value);
  const shown = groups.map((g) => ({ ...g, accounts: filterByName(g.accounts, search) }));
  const noHits = search.trim() !== '' && shown.every((g) => g.accounts.length === 0);
  return (
    <Popover open={open} onOpenChange={setOpen}>
      <PopoverTrigger asChild>
        <Button
          variant="outline"
          size="sm"
          className="w-full justify-between font-normal"
          aria-label={chosen ? `${label}: ${chosen.account_name}` : label}
        >
          <span className="truncate">{chosen ? chosen.account_name : label}</span>
          <ChevronDown className="h-4 w-4" aria-hidden="true" />
        </Button>
      </PopoverTrigger>
      <PopoverContent className="w-64">
        <Input
          className="mb-2 h-8"
          placeholder="Search..."
          aria-label={`Search ${label}`}
          value={search}
          onChange={(e) => setSearch(e.target.value)}
        />
        <div role="listbox" aria-label={label} className="max-h-60 overflow-y-auto">
          {noHits ? <p className="px-2 py-1 text-sm text-muted-foreground">No matches</p> : null}
          {shown.map((group, index) => (
            <div key={group.label ?? index} role="group" aria-label={group.label}>
              {group.label ? <p className="px-2 pt-2 text-xs font-semibold text-muted-foreground">{group.label}</p> : null}
              {group.accounts.length === 0 && !noHits ? (
                <p className="px-2 py-1 text-sm text-muted-foreground">{group.empty}</p>
              ) : null}
              {group.accounts.map((account) => (
                <button
                  type="button"
                  role="option"
                  aria-selected={String(account.id) === value}
                  key={account.id}
                  className="block w-full rounded-sm px-2 py-1 text-left text-sm hover:bg-muted"
                  onClick={() => {
                    onChange(String(account.id));
                    setOpen(false);
                    setSearch('');
                  }}
                >
                  {account.account_name}
                </button>
              ))}
            </div>
          ))}
        </div>
      </PopoverContent>
    </Popover>
  );
}

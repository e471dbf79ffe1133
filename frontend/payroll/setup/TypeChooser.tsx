import { useState } from 'react';
import { Input } from '@/core/ui';
import { assignable, valueText, type Assignment, type PayItemType } from './payItemRules';

/** The searchable list of types not yet assigned to the employee. */
export function TypeChooser({
  types,
  assigned,
  selected,
  onSelect,
  activeOnly = false,
}: {
  types: PayItemType[];
  assigned: Assignment[];
  selected: number | null;
  onSelect: (type: PayItemType) => void;
  activeOnly?: boolean;
}) {
  const [search, setSearch] = useState('');
  const free = assignable(types, assigned, search, activeOnly);
  return (
    <div className="space-y-2">
      <Input
        aria-label="Search types"
        placeholder="Search types..."
        value={search}
        onChange={(event) => setSearch(event.target.value)}
      />
      <ul className="max-h-48 overflow-y-auto rounded-md border border-border" role="listbox" aria-label="Types">
        {free.length === 0 ? <li className="px-3 py-2 text-sm text-muted-foreground">No matching types.</li> : null}
        {free.map((type) => (
          <li key={type.id} role="option" aria-selected={selected === type.id}>
            <button
              type="button"
              className={`flex w-full items-center justify-between px-3 py-2 text-left text-sm hover:bg-muted ${
                selected === type.id ? 'bg-muted font-medium' : ''
              }`}
              onClick={() => onSelect(type)}
            >
              <span>
                <span className="block">{type.name}</span>
                <span className="block text-xs text-muted-foreground">{`${type.type} • ${type.basis} • default ${valueText(type.type, type.value)}`}</span>
              </span>
              {selected === type.id ? <span className="text-xs">Selected</span> : null}
            </button>
          </li>
        ))}
      </ul>
    </div>
  );
}

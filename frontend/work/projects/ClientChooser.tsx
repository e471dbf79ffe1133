import { useState } from 'react';
import { Input } from '@/core/ui';
import { Select } from '@/core/ui/Select';
import { clientLabel, searchClients, type ClientOption } from './projectRules';

/** A client select with a search field; "No client" comes first. */
export function ClientChooser({
  id,
  clients,
  value,
  onChange,
}: {
  id: string;
  clients: ClientOption[];
  value: string;
  onChange: (value: string) => void;
}) {
  const [search, setSearch] = useState('');
  const shown = searchClients(clients, search);
  return (
    <div className="space-y-2">
      <Input
        aria-label="Search clients"
        placeholder="Search clients..."
        value={search}
        onChange={(e) => setSearch(e.target.value)}
      />
      <Select id={id} value={value} onChange={(e) => onChange(e.target.value)}>
        <option value="">{clients.length === 0 ? 'No clients available' : 'No client'}</option>
        {shown.map((c) => (
          <option key={String(c.id)} value={String(c.id)}>
            {clientLabel(c)}
          </option>
        ))}
      </Select>
    </div>
  );
}

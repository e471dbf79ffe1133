import { cn } from './cn';

/** A list table's header row: one cell per column name ('' for an unnamed actions column). */
export function TableHead({ columns, cellClassName = 'px-4 py-3' }: { columns: string[]; cellClassName?: string }) {
  return (
    <thead className="border-b border-border text-left text-muted-foreground">
      <tr>
        {columns.map((column, index) => (
          <th key={index} className={cn(cellClassName, 'font-medium')}>
            {column}
          </th>
        ))}
      </tr>
    </thead>
  );
}

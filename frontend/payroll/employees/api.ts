// A portfolio's employees.
import { http, seg } from '@/core/api';
import { isObject, pickArray } from '@/core/lib/reply';
import type { Employee } from './employeeRules';

type Id = string | number;

const employeesPath = (portfolioId: Id) => `/portfolios/${seg(portfolioId)}/employees`;

export const employeesApi = {
  list: (portfolioId: Id) => http.request(employeesPath(portfolioId)),
  get: (portfolioId: Id, id: Id) => http.request(`${employeesPath(portfolioId)}/${seg(id)}`),
  create: (portfolioId: Id, body: Record<string, unknown>) => http.sendJson('POST', employeesPath(portfolioId), body),
  update: (portfolioId: Id, id: Id, body: Record<string, unknown>) =>
    http.sendJson('PATCH', `${employeesPath(portfolioId)}/${seg(id)}`, body),
  remove: (portfolioId: Id, id: Id) => http.request(`${employeesPath(portfolioId)}/${seg(id)}`, { method: 'DELETE' }),
};

/** The list: `employees` of the reply's `message` when it is an object, else of `data`. */
export function readEmployees(reply: unknown): Employee[] {
  return pickArray<Employee>(reply, 'message.employees', 'data.employees', 'employees');
}

/** One record: `message`, else `data`, else the reply; within it `employee` when present. */
export function readEmployee(reply: unknown): Employee | null {
  if (!isObject(reply)) return null;
  const holder = isObject(reply.message) ? reply.message : isObject(reply.data) ? reply.data : reply;
  const record = isObject(holder.employee) ? holder.employee : holder;
  return Object.keys(record).length > 0 && (record.id !== undefined || record.first_name !== undefined)
    ? (record as Employee)
    : null;
}

// The encoding of the gRPC API's JSON form on the REST port: the route, the headers that select the
// JSON form, and the bytes inside its messages (vectors and packed number lists in base64). Kept in one
// module so that the binary protobuf form could take the JSON one's place without touching the
// request builder or the answer reader; the server answers errors in JSON either way.

export type GrpcMethod = "Search" | "Aggregate" | "TenantsGet";

export function grpcUrl(baseUrl: string, method: GrpcMethod): string {
  return baseUrl + "/v1/grpc-web/weaviate.v1.Weaviate/" + method;
}

// Without either header the server answers 404, as if the road were absent.
export const GRPC_HEADERS: Readonly<Record<string, string>> = {
  "Content-Type": "application/json",
  "Connect-Protocol-Version": "1",
};

export function encodeGrpcMessage(message: unknown): string {
  return JSON.stringify(message);
}

export function decodeGrpcMessage(text: string): unknown {
  return JSON.parse(text);
}

function bytesOf(base64: string): DataView {
  const binary = atob(base64);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return new DataView(bytes.buffer);
}

function base64Of(view: DataView): string {
  let binary = "";
  for (let i = 0; i < view.byteLength; i++) binary += String.fromCharCode(view.getUint8(i));
  return btoa(binary);
}

// Little-endian values of `size` bytes each; a trailing partial value is not one.
function packedValues(base64: string, size: number, read: (view: DataView, at: number) => number): number[] {
  const view = bytesOf(base64);
  const values: number[] = [];
  for (let at = 0; at + size <= view.byteLength; at += size) values.push(read(view, at));
  return values;
}

// The shortest decimal that reads back as the same float32, as Weaviate writes a vector in JSON
// (0.891, not 0.8909999728202820).
function shortestFloat32(value: number): number {
  for (let digits = 1; digits <= 9; digits++) {
    const shorter = Number(value.toPrecision(digits));
    if (Math.fround(shorter) === value) return shorter;
  }
  return value;
}

// A vector (`vectorBytes`): float32 each.
export function float32sOf(base64: string): number[] {
  return packedValues(base64, 4, (view, at) => shortestFloat32(view.getFloat32(at, true)));
}

export function float32Base64(numbers: readonly number[]): string {
  const view = new DataView(new ArrayBuffer(numbers.length * 4));
  numbers.forEach((number, i) => view.setFloat32(i * 4, number, true));
  return base64Of(view);
}

// An int[] property: int64 each, as numbers the way a JSON answer gives them.
export function int64sOf(base64: string): number[] {
  return packedValues(base64, 8, (view, at) => Number(view.getBigInt64(at, true)));
}

// A number[] property: float64 each.
export function float64sOf(base64: string): number[] {
  return packedValues(base64, 8, (view, at) => view.getFloat64(at, true));
}
